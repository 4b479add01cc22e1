// lumarex-tool relink: a set whose pictures moved, set right without a window.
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

class TestRelinkTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesPrintedAndWritten();
    void usageAndFailures();
};

namespace {

QString make(const QTemporaryDir& dir, const QString& relative, int bytes)
{
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArray(bytes, 'x'));
    return path;
}

QStringList pictureFields(const QString& setPath)
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    if (!doc->OnOpenDocument(setPath))
        return {QStringLiteral("<cannot open>")};
    return doc->finalSet().column(FieldImageFile);
}

} // namespace

void TestRelinkTool::changesPrintedAndWritten()
{
    QTemporaryDir dir;
    const QString a = make(dir, QStringLiteral("archive/2019/a.jpg"), 3);
    make(dir, QStringLiteral("archive/2019/same.jpg"), 7);
    const QString sameRight = make(dir, QStringLiteral("archive/2020/same.jpg"), 9);
    make(dir, QStringLiteral("archive/x/dup.jpg"), 1);
    make(dir, QStringLiteral("archive/y/DUP.jpg"), 1);
    const QString oldSame = QStringLiteral("/old/place/same.jpg");
    // The desktop's thumbnail cache remembers how large same.jpg was before it moved.
    QImage thumb(8, 8, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    QVERIFY(FreedesktopThumbnails().store(QStringLiteral("normal"), oldSame, QDateTime(), 9,
                                          QSize(8, 8), thumb));

    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    for (const QString& stored :
         {QStringLiteral("/old/place/A.JPG"), oldSame, QStringLiteral("/old/place/dup.jpg"),
          QStringLiteral("/old/place/gone.jpg")}) {
        std::array<QString, kFieldCount> f;
        f[FieldName] = QFileInfo(stored).fileName();
        f[FieldImageFile] = stored;
        doc->finalSet().appendFields(f);
    }
    doc->Reindex();
    const QString set = dir.filePath(QStringLiteral("set.lmx"));
    QVERIFY(doc->OnSaveDocument(set));
    const QByteArray before = [&] {
        QFile f(set);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const QString out = dir.filePath(QStringLiteral("out.lmx"));
    const ToolRun run =
        runTool({QStringLiteral("relink"), set, dir.filePath(QStringLiteral("archive")), out});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("/old/place/A.JPG\t-> %1\n"
                                                        "/old/place/same.jpg\t-> %2\n"
                                                        "ambiguous\t/old/place/dup.jpg\n"
                                                        "not found\t/old/place/gone.jpg\n")
                                             .arg(a, sameRight));
    QCOMPARE(pictureFields(out), (QStringList{a, sameRight, QStringLiteral("/old/place/dup.jpg"),
                                              QStringLiteral("/old/place/gone.jpg")}));
    QFile original(set);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
}

void TestRelinkTool::usageAndFailures()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.lmx"));
    QCOMPARE(runTool({QStringLiteral("relink")}).exitCode, 2);
    QCOMPARE(runTool({QStringLiteral("relink"), out, dir.path()}).exitCode, 2);
    const ToolRun noDir =
        runTool({QStringLiteral("relink"), out, dir.filePath(QStringLiteral("nothing")), out});
    QCOMPARE(noDir.exitCode, 1);
    QVERIFY(noDir.err.contains("not a directory"));
    QCOMPARE(runTool({QStringLiteral("relink"), dir.filePath(QStringLiteral("absent.lmx")),
                      dir.path(), out})
                 .exitCode,
             1);
    QVERIFY(!QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestRelinkTool)
#include "tst_setops_relink_tool.moc"
