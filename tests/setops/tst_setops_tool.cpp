// lumarex-tool scan, sort and filter: the command-line contract over real set files.
#include "SetOpsTestSupport.h"
#include "setops/SortOrder.h"
#include "support/TestProgram.h"

#include "support/DocumentFixture.h"
#include "support/ToolRunner.h"
#include <QDir>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;

class TestSetOpsTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scanListsInSetOrder();
    void sortWritesSortedSet_data();
    void sortWritesSortedSet();
    void filterKeepsPassingRecordsAndSettings();
    void badArguments_data();
    void badArguments();
};

namespace {

using Run = lmx::test::ToolRun;

Run tool(const QStringList& args)
{
    return lmx::test::runTool(args);
}

QString writeSet(const QTemporaryDir& dir, const QStringList& values)
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 3, values);
    doc->settings().set(StrSetting::gsSelName4, QStringLiteral("Сорт"));
    const QString path = dir.filePath(QStringLiteral("in.lmx"));
    if (!doc->OnSaveDocument(path))
        qFatal("cannot write the set");
    return path;
}

QStringList readColumn(const QString& path, int field, QString* name4 = nullptr)
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    if (!doc->OnOpenDocument(path))
        return {QStringLiteral("<unreadable>")};
    if (name4)
        *name4 = doc->settings().fieldName(3);
    return doc->finalSet().column(field);
}

} // namespace

void TestSetOpsTool::scanListsInSetOrder()
{
    QTemporaryDir tmp;
    for (const QString& name :
         {QStringLiteral("b.png"), QStringLiteral("Я.jpg"), QStringLiteral("a.gif"),
          QStringLiteral("x.raw"), QStringLiteral("readme.txt")}) {
        QFile f(tmp.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Run run = tool({QStringLiteral("scan"), tmp.path()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("a.gif\nb.png\nЯ.jpg\n"));
    run =
        tool({QStringLiteral("scan"), tmp.path(), QStringLiteral("--ext"), QStringLiteral("raw")});
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("a.gif\nb.png\nx.raw\nЯ.jpg\n"));
    run = tool({QStringLiteral("scan"), tmp.filePath(QStringLiteral("missing"))});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
}

void TestSetOpsTool::sortWritesSortedSet_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");
    const QString b = QStringLiteral("b"), B = QStringLiteral("B"), ten = QStringLiteral("10");
    const QString d2005 = QStringLiteral("05.03.2005"), d2003 = QStringLiteral("01.02.2003");
    QTest::newRow("text") << QStringList{QStringLiteral("--kind"), QStringLiteral("text")}
                          << QStringList{d2003, d2005, ten, b, B};
    QTest::newRow("text descending with case")
        << QStringList{QStringLiteral("--kind"), QStringLiteral("text"), QStringLiteral("--desc"),
                       QStringLiteral("--case")}
        << QStringList{b, B, ten, d2005, d2003};
    // 05.03.2005 reads 5.03 and 01.02.2003 reads 1.02: the second point ends the number.
    QTest::newRow("number") << QStringList{QStringLiteral("--kind"), QStringLiteral("number")}
                            << QStringList{b, B, d2003, d2005, ten};
    // Texts without a date stay where the insertion leaves them.
    QTest::newRow("date") << QStringList{QStringLiteral("--kind"), QStringLiteral("date")}
                          << QStringList{b, ten, d2003, d2005, B};
}

void TestSetOpsTool::sortWritesSortedSet()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    QTemporaryDir tmp;
    const QString in =
        writeSet(tmp, {QStringLiteral("b"), QStringLiteral("10"), QStringLiteral("05.03.2005"),
                       QStringLiteral("01.02.2003"), QStringLiteral("B")});
    const QString out = tmp.filePath(QStringLiteral("out.lmx"));
    const Run run = tool(QStringList{QStringLiteral("sort"), in, out, QStringLiteral("--field"),
                                     QStringLiteral("4")} +
                         options);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QString name4;
    QCOMPARE(readColumn(out, 3, &name4), expected);
    QCOMPARE(name4, QStringLiteral("Сорт"));
}

void TestSetOpsTool::filterKeepsPassingRecordsAndSettings()
{
    QTemporaryDir tmp;
    const QString in = writeSet(tmp, {QStringLiteral("10"), QStringLiteral("x"),
                                      QStringLiteral("5.5"), QStringLiteral("5"), QString()});
    const QString out = tmp.filePath(QStringLiteral("out.lmx"));
    Run run =
        tool({QStringLiteral("filter"), in, out, QStringLiteral("--field"), QStringLiteral("4"),
              QStringLiteral("--kind"), QStringLiteral("number"), QStringLiteral("--op"),
              QStringLiteral("2"), QStringLiteral("--value"), QStringLiteral(" 5 ")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QString name4;
    QCOMPARE(readColumn(out, 3, &name4),
             (QStringList{QStringLiteral("10"), QStringLiteral("5.5")}));
    QCOMPARE(readColumn(out, FieldName), (QStringList{QStringLiteral("r0"), QStringLiteral("r2")}));
    QCOMPARE(name4, QStringLiteral("Сорт"));

    run = tool({QStringLiteral("filter"), in, out, QStringLiteral("--field"), QStringLiteral("4"),
                QStringLiteral("--kind"), QStringLiteral("text"), QStringLiteral("--op"),
                QStringLiteral("4"), QStringLiteral("--value"), QString()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(readColumn(out, FieldName), QStringList{QStringLiteral("r4")});
}

void TestSetOpsTool::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    const QString in = QStringLiteral("in.lmx"), out = QStringLiteral("out.lmx");
    QTest::newRow("field 0") << QStringList{QStringLiteral("sort"),
                                            in,
                                            out,
                                            QStringLiteral("--field"),
                                            QStringLiteral("0"),
                                            QStringLiteral("--kind"),
                                            QStringLiteral("text")};
    QTest::newRow("field 14") << QStringList{QStringLiteral("sort"),
                                             in,
                                             out,
                                             QStringLiteral("--field"),
                                             QStringLiteral("14"),
                                             QStringLiteral("--kind"),
                                             QStringLiteral("text")};
    QTest::newRow("unknown kind") << QStringList{QStringLiteral("sort"),
                                                 in,
                                                 out,
                                                 QStringLiteral("--field"),
                                                 QStringLiteral("1"),
                                                 QStringLiteral("--kind"),
                                                 QStringLiteral("money")};
    QTest::newRow("no output") << QStringList{QStringLiteral("sort"),    in,
                                              QStringLiteral("--field"), QStringLiteral("1"),
                                              QStringLiteral("--kind"),  QStringLiteral("text")};
    QTest::newRow("filter without value") << QStringList{QStringLiteral("filter"),
                                                         in,
                                                         out,
                                                         QStringLiteral("--field"),
                                                         QStringLiteral("1"),
                                                         QStringLiteral("--kind"),
                                                         QStringLiteral("text"),
                                                         QStringLiteral("--op"),
                                                         QStringLiteral("0")};
    QTest::newRow("operator 6") << QStringList{QStringLiteral("filter"),
                                               in,
                                               out,
                                               QStringLiteral("--field"),
                                               QStringLiteral("1"),
                                               QStringLiteral("--kind"),
                                               QStringLiteral("text"),
                                               QStringLiteral("--op"),
                                               QStringLiteral("6"),
                                               QStringLiteral("--value"),
                                               QStringLiteral("a")};
    QTest::newRow("desc is no filter option") << QStringList{QStringLiteral("filter"),
                                                             in,
                                                             out,
                                                             QStringLiteral("--field"),
                                                             QStringLiteral("1"),
                                                             QStringLiteral("--kind"),
                                                             QStringLiteral("text"),
                                                             QStringLiteral("--op"),
                                                             QStringLiteral("0"),
                                                             QStringLiteral("--value"),
                                                             QStringLiteral("a"),
                                                             QStringLiteral("--desc")};
    QTest::newRow("scan without directory") << QStringList{QStringLiteral("scan")};
}

void TestSetOpsTool::badArguments()
{
    QFETCH(QStringList, args);
    const Run run = tool(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("usage: lumarex-tool"), run.err.constData());
}

QTEST_GUILESS_MAIN(TestSetOpsTool)
#include "tst_setops_tool.moc"
