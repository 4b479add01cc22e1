// lumarex-tool export-csv and import-csv over real set files.
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"
#include "support/ToolRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

using Fields = std::array<QString, kFieldCount>;

// Reads the set in a document of its own. A file that cannot be opened gives an empty list, which
// then fails the comparison with the expected records.
QList<Fields> recordsOf(const QString& path)
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    if (!doc->OnOpenDocument(path))
        return {};
    QList<Fields> records;
    for (qsizetype i = 0; i < doc->finalSet().recordCount(); ++i) {
        Fields f;
        for (int c = 0; c < kFieldCount; ++c)
            f[size_t(c)] = doc->finalSet().field(c, i);
        records.append(f);
    }
    return records;
}

QString writeSet(const QString& path, const QList<Fields>& records)
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    setUpFinalSet(*doc, [&](FinalSetChange& change) {
        for (const Fields& f : records)
            change.set().appendFields(f);
    });
    if (!doc->OnSaveDocument(path))
        qFatal("cannot write the set");
    return path;
}

} // namespace

class TestCsvTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportThenImportKeepsEveryField()
    {
        QTemporaryDir dir;
        QList<Fields> records;
        for (int r = 0; r < 3; ++r) {
            Fields f;
            // Each text names its record and field, so swapped or shifted columns show up. The
            // semicolon, quotes and comma force quoting.
            for (int c = 0; c < kFieldCount; ++c)
                f[size_t(c)] = u"Запись %1; поле \"%2\", конец"_s.arg(r).arg(c);
            f[FieldUser10] = u"первая строка\r\nвторая\tстрока"_s;
            records.append(f);
        }
        const QString set = writeSet(dir.filePath(u"in.lmx"_s), records);
        const QString csv = dir.filePath(u"out.csv"_s);
        const ToolRun exported = runTool({u"export-csv"_s, set, csv, u"--sep"_s, u";"_s});
        QVERIFY2(exported.exitCode == 0, exported.err.constData());
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The names stand on the first line straight after the BOM, joined by the semicolon given
        // with --sep.
        QVERIFY(file.readLine().startsWith("\xEF\xBB\xBFИмя;Поле 1;"));

        const QString empty = writeSet(dir.filePath(u"empty.lmx"_s), {});
        const QString back = dir.filePath(u"back.lmx"_s);
        // The import reads one set, adds the CSV records and writes the result to a third path. No
        // separator is passed, so it has to be found from the file.
        const ToolRun imported = runTool({u"import-csv"_s, empty, csv, back});
        QVERIFY2(imported.exitCode == 0, imported.err.constData());
        // The base set is empty, so the result must equal the three source records in order,
        // including the field with a line break.
        QCOMPARE(recordsOf(back), records);
    }

    void malformedFileFailsWithTheLine()
    {
        QTemporaryDir dir;
        const QString empty = writeSet(dir.filePath(u"empty.lmx"_s), {});
        const QString csv = dir.filePath(u"bad.csv"_s);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a;b\nc;\"open\n");
        // Closing flushes the bytes to disk before the tool reads the file.
        file.close();
        const QString out = dir.filePath(u"out.lmx"_s);
        const ToolRun r = runTool({u"import-csv"_s, empty, csv, out});
        // A faulty input file ends with 1, wrong arguments with 2.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(u"Строка 2: кавычка не закрыта."_s),
                 r.err.constData());
        // The output must not exist after a failure, not even as an empty set.
        QVERIFY(!QFile::exists(out));
    }

    // The test creates none of these files, so the result must come from the arguments alone.
    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("export, too few") << QStringList{u"export-csv"_s, u"a.lmx"_s};
        QTest::newRow("export, unknown separator")
            << QStringList{u"export-csv"_s, u"a.lmx"_s, u"o.csv"_s, u"--sep"_s, u"|"_s};
        QTest::newRow("export, separator missing")
            << QStringList{u"export-csv"_s, u"a.lmx"_s, u"o.csv"_s, u"--sep"_s};
        QTest::newRow("import, too many")
            << QStringList{u"import-csv"_s, u"a.lmx"_s, u"i.csv"_s, u"o.lmx"_s, u"x"_s};
        QTest::newRow("import, unknown option")
            << QStringList{u"import-csv"_s, u"a.lmx"_s, u"i.csv"_s, u"o.lmx"_s, u"--x"_s};
    }

    void wrongUsage()
    {
        QFETCH(QStringList, args);
        const ToolRun r = runTool(args);
        QCOMPARE(r.exitCode, 2);
        // The usage text is that of the command given as first argument, not a general one.
        QVERIFY(r.err.startsWith("usage: lumarex-tool " + args.first().toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestCsvTool)
#include "tst_setops_csv_tool.moc"
