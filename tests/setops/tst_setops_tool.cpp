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
using namespace Qt::StringLiterals;

// Each test runs the tool on files in its own temporary directory and checks the exit code, the
// output streams or the set file written. Qt Test calls a slot once for each row that the slot of
// the same name with _data adds.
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

// Saves the set as in.lmx and returns its path. The records are named r0, r1 and so on in the
// order of values, so a test can tell which ones came through.
QString writeSet(const QTemporaryDir& dir, const QStringList& values)
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    // Columns count from 0 here and from 1 on the command line: column 3 is what the tests pass as
    // --field 4.
    addRecordsWith(*doc, 3, values);
    // A setting that belongs to the set and not to a record; the tests read it back to see that
    // the tool carries settings into its output.
    doc->settings().set(StrSetting::gsSelName4, u"Сорт"_s);
    const QString path = dir.filePath(u"in.lmx"_s);
    // QVERIFY returns without a value, which a function returning QString cannot do, so a failed
    // save ends the whole program.
    if (!doc->OnSaveDocument(path))
        qFatal("cannot write the set");
    return path;
}

// Loads the file into a fresh document, so the result comes from the file alone. If it cannot be
// opened, the marker text makes the caller's comparison fail visibly, and name4 stays as it was.
QStringList readColumn(const QString& path, int field, QString* name4 = nullptr)
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    if (!doc->OnOpenDocument(path))
        return {u"<unreadable>"_s};
    if (name4)
        *name4 = doc->settings().fieldName(3);
    return doc->finalSet().column(field);
}

} // namespace

void TestSetOpsTool::scanListsInSetOrder()
{
    QTemporaryDir tmp;
    // The files stay empty, so the listing has to go by name and not by picture content.
    for (const QString& name : {u"b.png"_s, u"Я.jpg"_s, u"a.gif"_s, u"x.raw"_s, u"readme.txt"_s}) {
        QFile f(tmp.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Run run = tool({u"scan"_s, tmp.path()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), u"a.gif\nb.png\nЯ.jpg\n"_s);
    // --ext adds to the known extensions and does not replace them: x.raw joins the three
    // pictures, and readme.txt still stays out.
    run = tool({u"scan"_s, tmp.path(), u"--ext"_s, u"raw"_s});
    QCOMPARE(QString::fromUtf8(run.out), u"a.gif\nb.png\nx.raw\nЯ.jpg\n"_s);
    // A directory that does not exist is a failure at run time with code 1, unlike the malformed
    // command lines in badArguments, which give 2.
    run = tool({u"scan"_s, tmp.filePath(u"missing"_s)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
}

void TestSetOpsTool::sortWritesSortedSet_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");
    const QString b = u"b"_s, B = u"B"_s, ten = u"10"_s;
    const QString d2005 = u"05.03.2005"_s, d2003 = u"01.02.2003"_s;
    // Without --case, b and B compare equal and keep their input order, b first.
    QTest::newRow("text") << QStringList{u"--kind"_s, u"text"_s}
                          << QStringList{d2003, d2005, ten, b, B};
    QTest::newRow("text descending with case")
        << QStringList{u"--kind"_s, u"text"_s, u"--desc"_s, u"--case"_s}
        << QStringList{b, B, ten, d2005, d2003};
    // 05.03.2005 reads 5.03 and 01.02.2003 reads 1.02: the second point ends the number.
    QTest::newRow("number") << QStringList{u"--kind"_s, u"number"_s}
                            << QStringList{b, B, d2003, d2005, ten};
    // Texts without a date stay where the insertion leaves them.
    QTest::newRow("date") << QStringList{u"--kind"_s, u"date"_s}
                          << QStringList{b, ten, d2003, d2005, B};
}

void TestSetOpsTool::sortWritesSortedSet()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    QTemporaryDir tmp;
    // The input order matters: rows with equal or unreadable values expect positions that follow
    // from it.
    const QString in = writeSet(tmp, {u"b"_s, u"10"_s, u"05.03.2005"_s, u"01.02.2003"_s, u"B"_s});
    const QString out = tmp.filePath(u"out.lmx"_s);
    const Run run = tool(QStringList{u"sort"_s, in, out, u"--field"_s, u"4"_s} + options);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QString name4;
    QCOMPARE(readColumn(out, 3, &name4), expected);
    QCOMPARE(name4, u"Сорт"_s);
}

void TestSetOpsTool::filterKeepsPassingRecordsAndSettings()
{
    QTemporaryDir tmp;
    const QString in = writeSet(tmp, {u"10"_s, u"x"_s, u"5.5"_s, u"5"_s, QString()});
    const QString out = tmp.filePath(u"out.lmx"_s);
    // The spaces around 5 must not matter. Of 10, x, 5.5, 5 and an empty text only 10 and 5.5
    // pass; 5 itself does not.
    Run run = tool({u"filter"_s, in, out, u"--field"_s, u"4"_s, u"--kind"_s, u"number"_s, u"--op"_s,
                    u"2"_s, u"--value"_s, u" 5 "_s});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QString name4;
    QCOMPARE(readColumn(out, 3, &name4), (QStringList{u"10"_s, u"5.5"_s}));
    QCOMPARE(readColumn(out, FieldName), (QStringList{u"r0"_s, u"r2"_s}));
    QCOMPARE(name4, u"Сорт"_s);

    // An empty --value is a valid value and selects r4, the record with the empty field; leaving
    // the option out is an error. Reading in again and writing to the same out also shows that the
    // input kept its records and the old output is replaced.
    run = tool({u"filter"_s, in, out, u"--field"_s, u"4"_s, u"--kind"_s, u"text"_s, u"--op"_s,
                u"4"_s, u"--value"_s, QString()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(readColumn(out, FieldName), QStringList{u"r4"_s});
}

void TestSetOpsTool::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    // No such files are created, so code 2 has to come from checking the arguments and not from
    // opening a set.
    const QString in = u"in.lmx"_s, out = u"out.lmx"_s;
    QTest::newRow("field 0") << QStringList{u"sort"_s, in,          out,      u"--field"_s,
                                            u"0"_s,    u"--kind"_s, u"text"_s};
    QTest::newRow("field 14") << QStringList{u"sort"_s, in,          out,      u"--field"_s,
                                             u"14"_s,   u"--kind"_s, u"text"_s};
    QTest::newRow("unknown kind") << QStringList{u"sort"_s, in,          out,       u"--field"_s,
                                                 u"1"_s,    u"--kind"_s, u"money"_s};
    // Only one path stands before the options, so the output is the one that is absent.
    QTest::newRow("no output") << QStringList{u"sort"_s, in,          u"--field"_s,
                                              u"1"_s,    u"--kind"_s, u"text"_s};
    QTest::newRow("filter without value") << QStringList{
        u"filter"_s, in, out, u"--field"_s, u"1"_s, u"--kind"_s, u"text"_s, u"--op"_s, u"0"_s};
    QTest::newRow("operator 6") << QStringList{u"filter"_s, in,           out,       u"--field"_s,
                                               u"1"_s,      u"--kind"_s,  u"text"_s, u"--op"_s,
                                               u"6"_s,      u"--value"_s, u"a"_s};
    // The line is a complete filter command apart from --desc, which sort accepts.
    QTest::newRow("desc is no filter option")
        << QStringList{u"filter"_s, in,        out,    u"--field"_s, u"1"_s, u"--kind"_s,
                       u"text"_s,   u"--op"_s, u"0"_s, u"--value"_s, u"a"_s, u"--desc"_s};
    QTest::newRow("scan without directory") << QStringList{u"scan"_s};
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
