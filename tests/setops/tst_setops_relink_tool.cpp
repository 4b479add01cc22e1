// lumarex-tool relink: a set whose pictures moved, set right without a window.
#include "MovedImagesSetup.h"
#include "imaging/FreedesktopThumbnails.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"
#include "support/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestRelinkTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesPrintedAndWritten();
    void usageAndFailures();
};

namespace {

// Reads the picture paths back through a fresh document, so the result reflects what was written
// to disk. If opening fails, the marker text makes the caller's comparison fail with a readable
// reason.
QStringList pictureFields(const QString& setPath)
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    if (!doc->OnOpenDocument(setPath))
        return {u"<cannot open>"_s};
    return doc->finalSet().column(FieldImageFile);
}

} // namespace

void TestRelinkTool::changesPrintedAndWritten()
{
    QTemporaryDir dir;
    const QString a = madeFile(dir, u"archive/2019/a.jpg"_s, 3);
    madeFile(dir, u"archive/2019/same.jpg"_s, 7);
    const QString sameRight = madeFile(dir, u"archive/2020/same.jpg"_s, 9);
    madeFile(dir, u"archive/x/dup.jpg"_s, 1);
    madeFile(dir, u"archive/y/DUP.jpg"_s, 1);
    const QString oldSame = u"/old/place/same.jpg"_s;
    // The desktop's thumbnail cache remembers how large same.jpg was before it moved.
    QImage thumb(8, 8, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    QVERIFY(
        FreedesktopThumbnails().store(u"normal"_s, oldSame, QDateTime(), 9, QSize(8, 8), thumb));

    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    setUpFinalSet(*doc, [&](FinalSetChange& change) {
        for (const QString& stored :
             {u"/old/place/A.JPG"_s, oldSame, u"/old/place/dup.jpg"_s, u"/old/place/gone.jpg"_s}) {
            std::array<QString, kFieldCount> f;
            f[FieldName] = QFileInfo(stored).fileName();
            f[FieldImageFile] = stored;
            change.set().appendFields(f);
        }
    });
    const QString set = dir.filePath(u"set.lmx"_s);
    QVERIFY(doc->OnSaveDocument(set));
    const QByteArray before = [&] {
        QFile f(set);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const QString out = dir.filePath(u"out.lmx"_s);
    const ToolRun run = runTool({u"relink"_s, set, dir.filePath(u"archive"_s), out});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), u"/old/place/A.JPG\t-> %1\n"
                                         "/old/place/same.jpg\t-> %2\n"
                                         "ambiguous\t/old/place/dup.jpg\n"
                                         "not found\t/old/place/gone.jpg\n"_s.arg(a, sameRight));
    QCOMPARE(pictureFields(out),
             (QStringList{a, sameRight, u"/old/place/dup.jpg"_s, u"/old/place/gone.jpg"_s}));
    QFile original(set);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
}

void TestRelinkTool::usageAndFailures()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"out.lmx"_s);
    // Too few arguments exit with 2, while well-formed calls that fail at their work exit with 1.
    QCOMPARE(runTool({u"relink"_s}).exitCode, 2);
    QCOMPARE(runTool({u"relink"_s, out, dir.path()}).exitCode, 2);
    // The set does not exist here either, yet the message has to name the directory.
    const ToolRun noDir = runTool({u"relink"_s, out, dir.filePath(u"nothing"_s), out});
    QCOMPARE(noDir.exitCode, 1);
    QVERIFY(noDir.err.contains("not a directory"));
    QCOMPARE(runTool({u"relink"_s, dir.filePath(u"absent.lmx"_s), dir.path(), out}).exitCode, 1);
    // Neither the refused calls nor the failed ones may leave an output file behind.
    QVERIFY(!QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestRelinkTool)
#include "tst_setops_relink_tool.moc"
