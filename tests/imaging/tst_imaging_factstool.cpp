// lumarex-tool facts: the preliminary pane's fact lines on the command line.
#include "support/RawFileNames.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Copies a picture fixture into the folder and gives it a fixed modification time, so that the
// date column of the tool's output can be predicted.
QString copyWithTime(const QTemporaryDir& dir, const QString& name, const QDateTime& time)
{
    const QString target = dir.filePath(name);
    QFile::copy(test::fixturePath(u"images/"_s + name), target);
    // QFile::copy takes over the permissions of the source; a read-only fixture would give a copy
    // that cannot be opened for writing below.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    QFile file(target);
    // setFileTime() needs an open file. ReadWrite keeps the content, whereas WriteOnly alone would
    // truncate it and spoil the size column.
    file.open(QIODevice::ReadWrite);
    file.setFileTime(time, QFileDevice::FileModificationTime);
    return target;
}

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs one command of the tool and waits up to 60 s for its end. The program path is taken from
// the test's own LUMAREX_TOOL; the environment argument reaches only the child process.
Run runTool(const QStringList& args,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
            const QString& workingDirectory = {}, const QString& command = u"facts"_s)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // An empty path leaves the child in the test's current directory.
    process.setWorkingDirectory(workingDirectory);
    process.start(qEnvironmentVariable("LUMAREX_TOOL"), QStringList{command} + args);
    process.waitForFinished(60000);
    // QProcess buffers both streams during the wait, so a long output does not block the child
    // before it is read here.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestFactsTool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linesForEachFile();
    void unreadableFileFails();
    void everyFixtureAndHostileFileInOneRun();
    void everyMetafileInOneRun();
    void picturesOfASetMovedWithItsFolder();
    void namesAreTheirBytesWithSeparatorsEscaped();
};

void TestFactsTool::linesForEachFile()
{
    QTemporaryDir dir;
    const QDateTime time(QDate(2004, 3, 5), QTime(14, 7, 30));
    const QStringList files{copyWithTime(dir, u"jpeg_rgb_640x480.jpg"_s, time),
                            copyWithTime(dir, u"GIF_UPPER_CASE.GIF"_s, time),
                            copyWithTime(dir, u"ico_32x32_32bit.ico"_s, time),
                            copyWithTime(dir, u"broken_text.png"_s, time)};
    const Run run = runTool(files);
    QCOMPARE(run.exitCode, 0);
    // One line per file in the order of the arguments, with tabs between name, dimensions with
    // depth, size and time. Seconds are dropped: 14:07:30 appears as 14:07.
    QCOMPARE(run.out, u"jpeg_rgb_640x480.jpg\t640x480x24b\t150.00 KB\t05.03.2004 14:07\n"
                      "GIF_UPPER_CASE.GIF\t48x48x8b\t0.13 KB\t05.03.2004 14:07\n"
                      "ico_32x32_32bit.ico\t32x32x4b\t4.19 KB\t05.03.2004 14:07\n"
                      "broken_text.png\t-\t0.07 KB\t05.03.2004 14:07\n"_s);
}

void TestFactsTool::unreadableFileFails()
{
    QTemporaryDir dir;
    const QString good =
        copyWithTime(dir, u"png_1536_bytes.png"_s, QDateTime(QDate(2020, 1, 2), QTime(3, 4)));
    // The missing file comes first, so the test also shows that the run goes on to the next file
    // and still ends with 1.
    const Run run = runTool({dir.filePath(u"missing.png"_s), good});
    QCOMPARE(run.exitCode, 1);
    // 1536 bytes divided by 1024 give the 1.50 KB.
    QCOMPARE(run.out, u"png_1536_bytes.png\t32x32x8b\t1.50 KB\t02.01.2020 03:04\n"_s);
    // No file at all is a usage error and has its own code.
    QCOMPARE(runTool({}).exitCode, 2);
}

void TestFactsTool::everyFixtureAndHostileFileInOneRun()
{
    QStringList files;
    const QDir images(test::fixturePath(u"images"_s));
    for (const QString& name : images.entryList(QDir::Files))
        if (!name.endsWith(u".md"))
            files.append(images.filePath(name));
    const QDir hostile(test::fixturePath(u"hostile"_s));
    const QStringList refused = hostile.entryList({u"*.jpg"_s}, QDir::Files, QDir::Name);
    // Fixes the number of refused files, so that a lost fixture cannot leave the loop below with
    // nothing to check.
    QCOMPARE(refused.size(), 2);
    for (const QString& name : refused + hostile.entryList({u"*.gif"_s}))
        files.append(hostile.filePath(name));

    const Run run = runTool(files);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString()); // broken files are expected failures, not warnings
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Each file must have its line, the broken ones included; a crash halfway would leave fewer.
    QCOMPARE(lines.size(), files.size());
    for (const QString& name : refused) {
        // The tab closes the name, so a longer file name that merely begins the same way does not
        // match.
        const QStringList found = lines.filter(name + u'\t');
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().section(u'\t', 1, 1), u"-"_s);
    }
    QVERIFY(lines.filter(u"gif_5000_frames_4000x4000.gif\t4000x4000x8b"_s).size() == 1);
}

void TestFactsTool::everyMetafileInOneRun()
{
    // The metafile libraries once took the whole run down: fontconfig torn down under Qt after
    // a few EMF files, a read past a buffer in a broken EMF+ file. In the helper they cost that
    // file its picture, nothing more.
    QTemporaryDir dir;
    const QDateTime time(QDate(2010, 6, 7), QTime(8, 9));
    QStringList files;
    const QStringList names =
        QDir(test::fixturePath(u"images"_s)).entryList({u"*.wmf"_s, u"*.emf"_s});
    // Keeps the test from passing on an empty or nearly empty folder.
    QVERIFY(names.size() >= 10);
    // QFile::copy does not overwrite, so the second round lists the same files again. This makes
    // the single run longer, which matters for faults that show only after several metafiles.
    for (int round = 0; round < 2; ++round)
        for (const QString& name : names)
            files << copyWithTime(dir, name, time);
    const QString hostile = dir.filePath(u"emf_reads_past_buffer.emf"_s);
    QVERIFY(QFile::copy(test::fixturePath(u"hostile/emf_reads_past_buffer.emf"_s), hostile));
    // Placed near the front so that sound files follow it and have to come out after the helper
    // has dealt with it.
    files.insert(3, hostile);
    // The tool finds the helper beside itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"LUMAREX_METAFILE_HELPER"_s);
    const Run run = runTool(files, environment);
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), files.size());
    // Lines and files are paired by position, so this checks the order as well. The hostile file
    // must also have its four columns, but what stands in its second one is left open.
    for (int i = 0; i < files.size(); ++i) {
        const QStringList columns = lines[i].split(u'\t');
        QCOMPARE(columns.size(), 4);
        QCOMPARE(columns[0], QFileInfo(files[i]).fileName());
        if (files[i] != hostile)
            QVERIFY2(columns[1].endsWith(QLatin1String("x32b")), qPrintable(lines[i]));
    }
}

void TestFactsTool::picturesOfASetMovedWithItsFolder()
{
    // A catalogue made on Windows: the set file beside its "Images\\" folder, relative paths.
    QTemporaryDir made;
    const QDateTime time(QDate(2011, 2, 3), QTime(4, 5));
    QVERIFY(QDir(made.path()).mkpath(u"Images/Old"_s));
    copyWithTime(made, u"jpeg_rgb_640x480.jpg"_s, time);
    copyWithTime(made, u"GIF_UPPER_CASE.GIF"_s, time);
    QVERIFY(
        QFile::rename(made.filePath(u"jpeg_rgb_640x480.jpg"_s), made.filePath(u"Images/a.jpg"_s)));
    QVERIFY(QFile::rename(made.filePath(u"GIF_UPPER_CASE.GIF"_s),
                          made.filePath(u"Images/Old/b.GIF"_s)));
    // The make command gets an object whose "records" are arrays of strings: twelve empty fields,
    // then the picture path as the thirteenth.
    QJsonArray records;
    for (const QString& picture : {u"Images\\a.jpg"_s, u"Images\\Old\\b.GIF"_s}) {
        QJsonArray r;
        for (int f = 0; f < 12; ++f)
            r.append(QString());
        r.append(picture);
        records.append(r);
    }
    QFile json(made.filePath(u"set.json"_s));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(QJsonObject{{u"records"_s, records}}).toJson());
    json.close();
    QCOMPARE(runTool({json.fileName(), made.filePath(u"set.lmx"_s)},
                     QProcessEnvironment::systemEnvironment(), {}, u"make"_s)
                 .exitCode,
             0);
    // With the JSON gone, the picture paths can come only from set.lmx.
    QVERIFY(QFile::remove(json.fileName()));

    // Copied to another disk, the original gone, opened from an unrelated directory.
    QTemporaryDir elsewhere;
    QTemporaryDir unrelated;
    QVERIFY(QDir(elsewhere.path()).mkpath(u"Images/Old"_s));
    for (const QString& name : {u"set.lmx"_s, u"Images/a.jpg"_s, u"Images/Old/b.GIF"_s}) {
        QVERIFY(QFile::copy(made.filePath(name), elsewhere.filePath(name)));
        // The expected lines contain the file time, so it is set again and not left to the
        // copying.
        QFile copy(elsewhere.filePath(name));
        QVERIFY(copy.open(QIODevice::ReadWrite));
        copy.setFileTime(time, QFileDevice::FileModificationTime);
    }
    // Without the first folder, a set that had stored absolute paths to it would find no picture.
    QVERIFY(made.remove());
    const QString set = elsewhere.filePath(u"set.lmx"_s);
    // Started in an unrelated folder, the tool can resolve the relative paths only against the
    // folder of the set.
    const Run run =
        runTool({u"--set"_s, set}, QProcessEnvironment::systemEnvironment(), unrelated.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, u"a.jpg\t640x480x24b\t150.00 KB\t03.02.2011 04:05\n"
                      "b.GIF\t48x48x8b\t0.13 KB\t03.02.2011 04:05\n"_s);

    // Without the picture folder beside it, the set's pictures are missing.
    QVERIFY(QDir(elsewhere.filePath(u"Images"_s)).removeRecursively());
    const Run lost =
        runTool({u"--set"_s, set}, QProcessEnvironment::systemEnvironment(), unrelated.path());
    // The set itself still opens, but both pictures are gone: no line is printed and the code is
    // 1, as for a missing file named directly.
    QCOMPARE(lost.exitCode, 1);
    QCOMPARE(lost.out, QString());
    // The option without its path is a usage error.
    QCOMPARE(runTool({u"--set"_s}).exitCode, 2);
}

// Names that are not UTF-8 or hold the separators of the lines: scan lists them and facts
// opens them (named by the shell, which hands the tool their bytes).
void TestFactsTool::namesAreTheirBytesWithSeparatorsEscaped()
{
    QFile fixture(test::fixturePath(u"images/bmp_24bit.bmp"_s));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray picture = fixture.readAll();
    test::RawNameFolder dir;
    for (const QByteArray& name : {test::kCp1251Holiday, QByteArray("tab\tname.bmp"),
                                   QByteArray("line\nbreak.bmp"), QByteArray("back\\slash.bmp")})
        QVERIFY(test::writeRawNamed(dir.path(), name, picture));

    const QByteArray escaped[] = {"back\\\\slash.bmp", "line\\nbreak.bmp", "tab\\tname.bmp",
                                  test::kCp1251Holiday};
    QProcess scan;
    scan.start(qEnvironmentVariable("LUMAREX_TOOL"), {u"scan"_s, dir.path()});
    QVERIFY(scan.waitForFinished(60000));
    QCOMPARE(scan.exitCode(), 0);
    QCOMPARE(scan.readAllStandardOutput(),
             escaped[0] + '\n' + escaped[1] + '\n' + escaped[2] + '\n' + escaped[3] + '\n');

    QProcess facts;
    facts.start(u"/bin/sh"_s, {u"-c"_s, u"exec \"$0\" facts \"$1\"/*"_s,
                               qEnvironmentVariable("LUMAREX_TOOL"), dir.path()});
    QVERIFY(facts.waitForFinished(60000));
    QCOMPARE(facts.exitCode(), 0);
    QVERIFY(facts.readAllStandardError().isEmpty());
    QList<QByteArray> lines = facts.readAllStandardOutput().split('\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.takeLast().isEmpty());
    std::sort(lines.begin(), lines.end());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.at(0), escaped[i]);
        QVERIFY2(fields.at(1).endsWith("x24b"), fields.at(1).constData());
    }
}

// The test only handles files and processes, so a core application is enough.
QTEST_GUILESS_MAIN(TestFactsTool)
#include "tst_imaging_factstool.moc"
