// The one walk of a folder tree: what it lists, what it leaves, and stopping it.
#include "platform/FileTreeWalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

// Builds small trees of files, folders and links and checks what walkFileTree reports. The walk
// hands its callback the folder and the name as raw bytes, and goes on as long as the callback
// returns true.
class TestFileTreeWalk : public QObject
{
    Q_OBJECT

    static void touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // Collects the paths relative to base, which has no slash at its end while root may have
    // several. Folder and name are joined directly, so the folder must bring its own slash; base
    // and one slash are then cut off. If the walk kept a doubled slash, a leading one would remain
    // and the comparison would fail.
    static QStringList listed(const QString& root, const QString& base)
    {
        QStringList names;
        walkFileTree(root, [&](const QByteArray& folder, QByteArrayView name) {
            names.append(QFile::decodeName(folder + name.toByteArray()).mid(base.size() + 1));
            return true;
        });
        // The order in which a directory yields its entries is not defined, so the names are
        // sorted before comparing.
        names.sort();
        return names;
    }

private Q_SLOTS:
    void listsEveryNonFolderOnce()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        touch(root + u"/a.jpg"_s);
        touch(root + u"/.hidden/Б.JPG"_s);
        touch(root + u"/x/y/z/deep.png"_s);
        touch(root + u"/elsewhere/outside.jpg"_s);
        QVERIFY(QFile::link(root + u"/a.jpg"_s, root + u"/x/link-to-file.jpg"_s));
        // The target of this link never exists. The link is listed all the same, since it does not
        // lead to a folder.
        QVERIFY(QFile::link(root + u"/gone.jpg"_s, root + u"/x/broken.jpg"_s));
        // A link to a folder is neither followed (no loop, no file twice) nor listed.
        QVERIFY(QFile::link(root + u"/elsewhere"_s, root + u"/x/folder-link"_s));
        // Following this link would lead back to the root and go round without end.
        QVERIFY(QFile::link(root, root + u"/x/y/loop"_s));

        const QStringList expected{u".hidden/Б.JPG"_s,         u"a.jpg"_s,
                                   u"elsewhere/outside.jpg"_s, u"x/broken.jpg"_s,
                                   u"x/link-to-file.jpg"_s,    u"x/y/z/deep.png"_s};
        QCOMPARE(listed(root, root), expected);
        // A root given with a slash at its end lists the same paths, with one slash each.
        QCOMPARE(listed(root + u"//"_s, root), expected);
    }

    void stopsWhenAskedAndListsNothingForNoFolder()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 10; ++i)
            touch(dir.filePath(u"f%1"_s.arg(i)));
        int seen = 0;
        // The callback returns false on its third call, so 3 of the 10 files are seen, and the
        // walk's own false tells the caller that it was stopped.
        QVERIFY(!walkFileTree(dir.path(),
                              [&](const QByteArray&, QByteArrayView) { return ++seen < 3; }));
        QCOMPARE(seen, 3);
        seen = 0;
        // This callback never asks to stop. True from the two walks below thus means that a
        // missing folder or an empty path counts as a finished walk with no files, not as an
        // error, and the empty path is not taken for the current directory.
        const auto count = [&](const QByteArray&, QByteArrayView) { return ++seen > 0; };
        QVERIFY(walkFileTree(dir.filePath(u"missing"_s), count));
        QVERIFY(walkFileTree(QString(), count));
        QCOMPARE(seen, 0);
    }

    void existingFileIsARegularFile_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("isFile");
        QTest::newRow("file") << u"a.jpg"_s << true;
        // A link counts as what it leads to, so this one is a file and the broken one below is
        // not.
        QTest::newRow("link to a file") << u"link.jpg"_s << true;
        QTest::newRow("folder") << u"sub"_s << false;
        QTest::newRow("broken link") << u"broken.jpg"_s << false;
        QTest::newRow("nothing") << u"none.jpg"_s << false;
    }
    void existingFileIsARegularFile()
    {
        QFETCH(QString, relative);
        QFETCH(bool, isFile);
        QTemporaryDir dir;
        touch(dir.filePath(u"a.jpg"_s));
        QDir(dir.path()).mkdir(u"sub"_s);
        QVERIFY(QFile::link(dir.filePath(u"a.jpg"_s), dir.filePath(u"link.jpg"_s)));
        QVERIFY(QFile::link(dir.filePath(u"gone"_s), dir.filePath(u"broken.jpg"_s)));
        const QString path = dir.filePath(relative);
        QCOMPARE(isExistingFile(path), isFile);
        // The answer must agree with QFileInfo for each row, links included, so one can stand in
        // for the other.
        QCOMPARE(isExistingFile(path), QFileInfo(path).isFile());
    }
};

QTEST_GUILESS_MAIN(TestFileTreeWalk)
#include "tst_platform_filetreewalk.moc"
