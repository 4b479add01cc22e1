// Telling one version of a file from another, and two paths of one file.
#include "platform/AtomicFile.h"
#include "platform/FileVersion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

void writePlain(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct timespec modificationOf(const QString& path)
{
    struct stat st
    {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

// Gives the file the modification time `when`, as a copy keeping times or a coarse clock would.
void setModification(const QString& path, struct timespec when)
{
    const struct timespec times[2] = {when, when};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// The version of a file as a reader takes it: its stamp and the bytes it read.
FileVersion versionAsRead(const QString& path)
{
    FileVersion v = FileVersion::ofPath(path);
    v.setContents(readAll(path));
    return v;
}

} // namespace

class TestFileVersion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changesAreSeen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("seen");
        QTest::newRow("nothing") << u"none"_s << false;
        QTest::newRow("rewritten in place, other size") << u"append"_s << true;
        // Same size, same time to the nanosecond: only the inode tells.
        QTest::newRow("replaced by a rename, same size and time") << u"rename"_s << true;
        // Same inode, size and whole-second time: only the bytes tell.
        QTest::newRow("same stamp on a coarse clock, other bytes") << u"coarse"_s << true;
        QTest::newRow("same stamp on a coarse clock, same bytes") << u"coarseSame"_s << false;
        QTest::newRow("removed") << u"remove"_s << true;
    }
    void changesAreSeen()
    {
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"set.lmx"_s);
        writePlain(path, "first version");
        const bool coarse = change.startsWith(u"coarse"_s);
        if (coarse)
            setModification(path, {1700000000, 0});
        else // long ago: the stamp alone decides
            setModification(path, {1700000000, 123456789});
        FileVersion version = versionAsRead(path);
        const struct timespec before = modificationOf(path);

        if (change == u"append") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write("!");
        } else if (change == u"rename") {
            const QString other = dir.filePath(u"other"_s);
            writePlain(other, "other version");
            setModification(other, before);
            QVERIFY(::rename(QFile::encodeName(other).constData(),
                             QFile::encodeName(path).constData()) == 0);
        } else if (change == u"coarse" || change == u"coarseSame") {
            writePlain(path, change == u"coarse" ? "other version" : "first version");
            setModification(path, before);
        } else if (change == u"remove") {
            QVERIFY(QFile::remove(path));
        }
        QFETCH(bool, seen);
        QCOMPARE(!version.isCurrentAt(path), seen);
    }

    // A version taken right after its write (our own save) cannot trust its time: a second
    // writer in the same tick is told by the bytes, our own file is not taken for another.
    void freshVersionConfirmedByItsBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"set.lmx"_s);
        QVERIFY(AtomicFile::writeWhole(path, "ours"));
        FileVersion ours = versionAsRead(path);
        QVERIFY(ours.isCurrentAt(path));

        const struct timespec written = modificationOf(path);
        writePlain(path, "them");
        setModification(path, written);
        QVERIFY2(!ours.isCurrentAt(path), "same inode, size and time, other bytes");
    }

    void atomicCommitTellsItsVersion()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"set.lmx"_s);
        writePlain(path, "old");
        AtomicFile file(path);
        QVERIFY(file.open() && file.write("new bytes") && file.commit());
        FileVersion committed = file.committedVersion();
        QVERIFY(committed.exists());
        QCOMPARE(committed.size(), 9);
        committed.setContents("new bytes");
        QVERIFY(committed.isCurrentAt(path));
        QVERIFY(committed.sameStamp(FileVersion::ofPath(path)));
    }

    void sameFile_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("one path") << u"set.lmx"_s << u"set.lmx"_s << true;
        QTest::newRow("through ./ and ..") << u"set.lmx"_s << u"./sub/../set.lmx"_s << true;
        QTest::newRow("a link to it") << u"set.lmx"_s << u"link.lmx"_s << true;
        QTest::newRow("a hard link") << u"set.lmx"_s << u"hard.lmx"_s << true;
        QTest::newRow("another file") << u"set.lmx"_s << u"other.lmx"_s << false;
        QTest::newRow("one missing") << u"set.lmx"_s << u"gone.lmx"_s << false;
        QTest::newRow("both missing, one place") << u"gone.lmx"_s << u"linkdir/gone.lmx"_s << true;
        QTest::newRow("both missing, two places") << u"gone.lmx"_s << u"sub/gone.lmx"_s << false;
        QTest::newRow("no path") << QString() << QString() << false;
    }
    void sameFile()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        writePlain(dir.filePath(u"set.lmx"_s), "set");
        writePlain(dir.filePath(u"other.lmx"_s), "set");
        QVERIFY(QFile::link(dir.filePath(u"set.lmx"_s), dir.filePath(u"link.lmx"_s)));
        QVERIFY(QFile::link(dir.path(), dir.filePath(u"linkdir"_s)));
        QVERIFY(::link(QFile::encodeName(dir.filePath(u"set.lmx"_s)).constData(),
                       QFile::encodeName(dir.filePath(u"hard.lmx"_s)).constData()) == 0);
        const auto full = [&](const QString& p) { return p.isEmpty() ? p : dir.filePath(p); };
        QFETCH(bool, same);
        QCOMPARE(isSameFile(full(a), full(b)), same);
        QCOMPARE(isSameFile(full(b), full(a)), same);
    }
};

QTEST_GUILESS_MAIN(TestFileVersion)
#include "tst_platform_fileversion.moc"
