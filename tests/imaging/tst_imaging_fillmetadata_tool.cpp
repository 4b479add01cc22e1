// lumarex-tool fill-metadata: a field of a set filled from its pictures' metadata.
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"
#include "support/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;
using namespace lmx::test;

namespace {

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Loads the set into a new document, so the values come from the written file and not from the
// document that built it. The field index counts from 0.
QStringList fieldOf(const QString& setPath, int field)
{
    DocumentFixture fixture;
    // The names refer to members of the fixture, so doc is valid only while the fixture lives.
    auto& [program, ui, doc] = fixture;
    // The marker text makes the caller's comparison fail with a readable reason.
    if (!doc->OnOpenDocument(setPath))
        return {u"<cannot open>"_s};
    return doc->finalSet().column(field);
}

} // namespace

class TestFillMetadataTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A set beside its "Images" folder (stored relative, as Windows wrote it), a picture
    // without metadata and one that is gone.
    void fillsAndWritesTheSet_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QByteArray>("summary");
        QTest::newRow("keep") << QStringList{u"--source"_s, u"exposure"_s}
                              << QStringList{u"1/250 с, f/5.6, ISO 200"_s, u"2 с, f/5"_s,
                                             u"old 3"_s, u"old 4"_s}
                              << QByteArray("filled 2 of 4 records, 1 without such metadata, "
                                            "1 unreadable, 2 changed\n");
        QTest::newRow("clear") << QStringList{u"--clear"_s, u"--source"_s, u"gps"_s}
                               << QStringList{u"55.7558, 37.6173"_s, u"-22.9519, -43.2105"_s,
                                              QString(), u"old 4"_s}
                               << QByteArray("filled 2 of 4 records, 1 without such metadata, "
                                             "1 unreadable, 3 changed\n");
    }
    void fillsAndWritesTheSet()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        QFETCH(QByteArray, summary);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"Images"_s));
        const QString fixtures = QStringLiteral(LUMAREX_SOURCE_DIR "/tests/imaging/metadata/");
        for (const QString& name : {u"camera.jpg"_s, u"tagged.jpg"_s, u"plain.jpg"_s})
            QVERIFY(QFile::copy(fixtures + name, dir.filePath(u"Images/"_s + name)));

        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QStringList stored{dir.filePath(u"Images/camera.jpg"_s), u"Images\\tagged.jpg"_s,
                                 u"Images\\plain.jpg"_s, dir.filePath(u"Images/gone.jpg"_s)};
        setUpFinalSet(*doc, [&](FinalSetChange& change) {
            for (qsizetype i = 0; i < stored.size(); ++i) {
                std::array<QString, kFieldCount> f;
                f[FieldName] = u"r%1"_s.arg(i + 1);
                f[4] = u"old %1"_s.arg(i + 1);
                f[FieldImageFile] = stored.at(i);
                change.set().appendFields(f);
            }
        });
        const QString set = dir.filePath(u"set.lmx"_s);
        const QString out = dir.filePath(u"out.lmx"_s);
        QVERIFY(doc->OnSaveDocument(set));
        const QByteArray before = contents(set);

        const ToolRun run =
            runTool(QStringList{u"fill-metadata"_s, set, u"--field"_s, u"5"_s} << options << out);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, summary);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(fieldOf(out, 4), expected);
        QCOMPARE(fieldOf(out, FieldImageFile), stored);
        QCOMPARE(contents(set), before);
    }

    void usageAndFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        const QString s = u"set.lmx"_s, o = u"out.lmx"_s;
        QTest::newRow("nothing") << QStringList{} << 2;
        QTest::newRow("no source") << QStringList{s, u"--field"_s, u"2"_s, o} << 2;
        // Fields 0 and 13 are both refused: the numbers start at 1, and 13 is the picture path
        // from which the metadata is read.
        QTest::newRow("field 13, the picture itself")
            << QStringList{s, u"--field"_s, u"13"_s, u"--source"_s, u"date"_s, o} << 2;
        QTest::newRow("field 0") << QStringList{s, u"--field"_s, u"0"_s, u"--source"_s, u"date"_s,
                                                o}
                                 << 2;
        QTest::newRow("unknown source")
            << QStringList{s, u"--field"_s, u"2"_s, u"--source"_s, u"colour"_s, o} << 2;
        QTest::newRow("unknown option")
            << QStringList{s, u"--field"_s, u"2"_s, u"--source"_s, u"date"_s, u"--x"_s, o} << 2;
        QTest::newRow("no output")
            << QStringList{s, u"--field"_s, u"2"_s, u"--source"_s, u"date"_s} << 2;
        // The one row with a correct command line; it fails later, at the missing set, and so
        // gives 1 and not 2.
        QTest::newRow("no such set")
            << QStringList{s, u"--field"_s, u"2"_s, u"--source"_s, u"date"_s, o} << 1;
    }
    void usageAndFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        // QFETCH made a copy, so the paths can be changed without touching the data table.
        for (QString& a : args) {
            if (a.endsWith(u".lmx"))
                a = dir.filePath(a);
        }
        // No row creates set.lmx. A code of 2 therefore also shows that the arguments are checked
        // before the set is opened.
        const ToolRun run = runTool(QStringList{u"fill-metadata"_s} + args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(!run.err.isEmpty(), "a message says why");
        // A failed run must not leave an output file behind.
        QVERIFY(!QFile::exists(dir.filePath(u"out.lmx"_s)));
    }
};

QTEST_GUILESS_MAIN(TestFillMetadataTool)
#include "tst_imaging_fillmetadata_tool.moc"
