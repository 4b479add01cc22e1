#include "app/DirectoryHistory.h"

#include <QTest>

using namespace lmx;

Q_DECLARE_METATYPE(lmx::DirectoryHistory)

namespace {

DirectoryHistory history(const QStringList& entries)
{
    DirectoryHistory h;
    for (qsizetype i = 0; i < entries.size(); ++i)
        h[i] = entries[i];
    return h;
}

QStringList numbered(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(QStringLiteral("/pics/d%1/").arg(i));
    return list;
}

} // namespace

class TestDirectoryHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addToHistory_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<DirectoryHistory>("before");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QStringList>("expectedItems");
        QTest::addColumn<DirectoryHistory>("expectedHistory");

        const QString a = QStringLiteral("/a/"), b = QStringLiteral("/b/"),
                      c = QStringLiteral("/c/");
        QTest::newRow("empty list")
            << QStringList() << history({}) << a << QStringList{a} << history({a});
        QTest::newRow("first item matches: list unchanged, even in another case")
            << QStringList{a, b} << history({a, b}) << QStringLiteral("/A/") << QStringList{a, b}
            << history({a, b});
        QTest::newRow("a later match moves to the top")
            << QStringList{a, b, c} << history({a, b, c}) << c << QStringList{c, a, b}
            << history({c, a, b});
        QTest::newRow("Cyrillic letters fold when matching")
            << QStringList{a, QStringLiteral("/Фото/")} << history({a, QStringLiteral("/Фото/")})
            << QStringLiteral("/фото/") << QStringList{QStringLiteral("/фото/"), a}
            << history({QStringLiteral("/фото/"), a});
        QTest::newRow("a new directory goes on top") << QStringList{a, b} << history({a, b}) << c
                                                     << QStringList{c, a, b} << history({c, a, b});
        QTest::newRow("the 21st directory pushes the oldest out")
            << numbered(1, 20) << history(numbered(1, 20)) << QStringLiteral("/pics/d21/")
            << (QStringList{QStringLiteral("/pics/d21/")} + numbered(1, 19))
            << history(QStringList{QStringLiteral("/pics/d21/")} + numbered(1, 19));
        QTest::newRow("history entries beyond the list keep their values")
            << QStringList{a} << history({a, QStringLiteral("/x/"), QStringLiteral("/y/")}) << b
            << QStringList{b, a} << history({b, a, QStringLiteral("/y/")});
    }
    void addToHistory()
    {
        QFETCH(QStringList, items);
        QFETCH(DirectoryHistory, before);
        QFETCH(QString, directory);
        QFETCH(QStringList, expectedItems);
        QFETCH(DirectoryHistory, expectedHistory);

        DirectoryHistory h = before;
        AddToDirectoryHistory(items, h, directory);
        QCOMPARE(items, expectedItems);
        for (int i = 0; i < kDirectoryHistorySize; ++i)
            QVERIFY2(h[i] == expectedHistory[i],
                     qPrintable(QStringLiteral("Path%1: %2").arg(i + 1).arg(h[i])));
    }

    void sameDirectoryTwiceStaysOnce()
    {
        QStringList items;
        DirectoryHistory h;
        AddToDirectoryHistory(items, h, QStringLiteral("/a/"));
        AddToDirectoryHistory(items, h, QStringLiteral("/b/"));
        AddToDirectoryHistory(items, h, QStringLiteral("/b/"));
        QCOMPARE(items, (QStringList{QStringLiteral("/b/"), QStringLiteral("/a/")}));
    }

    void comboItemsSkipEmptyEntries()
    {
        const DirectoryHistory h = history({QStringLiteral("/a/"), QString(), QStringLiteral("/c/"),
                                            QString(), QStringLiteral("/e/")});
        QCOMPARE(directoryComboItems(h), (QStringList{QStringLiteral("/a/"), QStringLiteral("/c/"),
                                                      QStringLiteral("/e/")}));
    }
};

QTEST_GUILESS_MAIN(TestDirectoryHistory)
#include "tst_app_directory_history.moc"
