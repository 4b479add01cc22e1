/*
 * Checks how a chosen directory moves through the combo item list and the history kept beside it.
 * The data rows give AddToDirectoryHistory a state before the call and compare the list and each
 * history slot after it. Two shorter tests repeat a call and turn a history with gaps into combo
 * items.
 */
#include "app/DirectoryHistory.h"

#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

// Lets the type be a QTest data column and come back through QFETCH. The macro has to stand
// outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(lmx::DirectoryHistory)

namespace {

// Fills the slots from 0 on and leaves the rest as constructed. The count isn't checked, so
// entries must not exceed kDirectoryHistorySize.
DirectoryHistory history(const QStringList& entries)
{
    DirectoryHistory h;
    for (qsizetype i = 0; i < entries.size(); ++i)
        h[i] = entries[i];
    return h;
}

// Both ends count: numbered(1, 20) gives 20 paths, /pics/d1/ to /pics/d20/.
QStringList numbered(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(u"/pics/d%1/"_s.arg(i));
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

        const QString a = u"/a/"_s, b = u"/b/"_s, c = u"/c/"_s;
        QTest::newRow("empty list")
            << QStringList() << history({}) << a << QStringList{a} << history({a});
        // The stored spelling /a/ stays although /A/ was chosen.
        QTest::newRow("first item matches: list unchanged, even in another case")
            << QStringList{a, b} << history({a, b}) << u"/A/"_s << QStringList{a, b}
            << history({a, b});
        QTest::newRow("a later match moves to the top")
            << QStringList{a, b, c} << history({a, b, c}) << c << QStringList{c, a, b}
            << history({c, a, b});
        // Unlike a match in first place, a later match takes the new spelling.
        QTest::newRow("Cyrillic letters fold when matching")
            << QStringList{a, u"/Фото/"_s} << history({a, u"/Фото/"_s}) << u"/фото/"_s
            << QStringList{u"/фото/"_s, a} << history({u"/фото/"_s, a});
        QTest::newRow("a new directory goes on top") << QStringList{a, b} << history({a, b}) << c
                                                     << QStringList{c, a, b} << history({c, a, b});
        // The list stays at 20: d21 enters on top, d1 to d19 move down and d20 drops out.
        QTest::newRow("the 21st directory pushes the oldest out")
            << numbered(1, 20) << history(numbered(1, 20)) << u"/pics/d21/"_s
            << (QStringList{u"/pics/d21/"_s} + numbered(1, 19))
            << history(QStringList{u"/pics/d21/"_s} + numbered(1, 19));
        // The list grows to two items, so only slots 0 and 1 are rewritten: /x/ gives way to /a/,
        // /y/ in slot 2 stays.
        QTest::newRow("history entries beyond the list keep their values")
            << QStringList{a} << history({a, u"/x/"_s, u"/y/"_s}) << b << QStringList{b, a}
            << history({b, a, u"/y/"_s});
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
        // Compares all slots, also those past the end of the list. The message counts them from 1.
        for (int i = 0; i < kDirectoryHistorySize; ++i)
            QVERIFY2(h[i] == expectedHistory[i], qPrintable(u"Path%1: %2"_s.arg(i + 1).arg(h[i])));
    }

    void sameDirectoryTwiceStaysOnce()
    {
        QStringList items;
        DirectoryHistory h;
        AddToDirectoryHistory(items, h, u"/a/"_s);
        AddToDirectoryHistory(items, h, u"/b/"_s);
        AddToDirectoryHistory(items, h, u"/b/"_s);
        QCOMPARE(items, (QStringList{u"/b/"_s, u"/a/"_s}));
    }

    void comboItemsSkipEmptyEntries()
    {
        const DirectoryHistory h = history({u"/a/"_s, QString(), u"/c/"_s, QString(), u"/e/"_s});
        QCOMPARE(directoryComboItems(h), (QStringList{u"/a/"_s, u"/c/"_s, u"/e/"_s}));
    }
};

QTEST_GUILESS_MAIN(TestDirectoryHistory)
#include "tst_app_directory_history.moc"
