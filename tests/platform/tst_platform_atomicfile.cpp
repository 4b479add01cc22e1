// Replacing a file whole or not at all: the writer behind the set file, the Access copy and
// the thumbnails.
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with text that is not empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check in here returns from this helper, not from the calling test, which goes on
// although it is marked as failed. The file is closed on return, so the bytes are written out
// before the caller looks at them.
void writePlain(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type. A failed stat
// gives 0, which matches none of the modes the tests expect.
unsigned modeOf(const QString& path)
{
    struct stat st
    {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Hidden entries are included so that a temporary file with a leading dot would be seen as well.
// Sorting by name lets the result be compared with a literal list.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A writer that dies between its write and its commit, as a killed process does.
bool killedWriter(const QString& target)
{
    // The writer has to be another process: its temporary file then belongs to a process that no
    // longer runs, which an object destroyed in this one could not imitate.
    const pid_t pid = ::fork();
    if (pid == 0) {
        AtomicFile file(target);
        ::_exit(file.open() && file.write("partial") ? 0 : 1); // no destructor runs
    }
    int status = 0;
    // The child's exit code tells whether its open and write worked, so true means that a leftover
    // really was made. A failed fork (-1) gives false without waiting.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

FileId idOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino};
}

FileId idOfPath(const QString& path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? idOf(st) : FileId{};
}

// Watches the system calls AtomicFile makes for durability, as the kernel sees them: what each
// acts on and how many bytes the file holds at that moment. Optionally plants a link at the
// first temporary name, as someone guessing the name would, just before it is created.
struct SystemCallWatch
{
    struct Step
    {
        QString call;
        FileId file;
        qint64 size = -1;
    };
    QList<Step> steps;
    QString plantLinkTo; // empty: nothing is planted
    QStringList planted;

    static SystemCallWatch*& current()
    {
        static SystemCallWatch* watch = nullptr;
        return watch;
    }
    static int open(const char* path, int flags, unsigned mode)
    {
        SystemCallWatch& w = *current();
        if (flags & O_CREAT) {
            if (!w.plantLinkTo.isEmpty() && w.planted.isEmpty() &&
                ::symlink(QFile::encodeName(w.plantLinkTo).constData(), path) == 0)
                w.planted << QFile::decodeName(path);
            w.steps.append({u"create"_s, {}, -1});
        }
        const int fd = ::open(path, flags, mode_t(mode));
        if (fd >= 0 && (flags & O_CREAT))
            w.steps.last().file = idOfPath(QFile::decodeName(path));
        return fd;
    }
    static int fsync(int fd)
    {
        struct stat st
        {};
        ::fstat(fd, &st);
        current()->steps.append({S_ISDIR(st.st_mode) ? u"sync directory"_s : u"sync file"_s,
                                 idOf(st), S_ISDIR(st.st_mode) ? -1 : qint64(st.st_size)});
        return ::fsync(fd);
    }
    static int rename(const char* from, const char* to)
    {
        struct stat st
        {};
        ::lstat(from, &st);
        current()->steps.append({u"rename"_s, idOf(st), qint64(st.st_size)});
        return ::rename(from, to);
    }

    SystemCallWatch()
    {
        current() = this;
        static const AtomicFile::SystemCalls calls{&open, &fsync, &rename};
        AtomicFile::setSystemCallsForTests(&calls);
    }
    ~SystemCallWatch()
    {
        AtomicFile::setSystemCallsForTests(nullptr);
        current() = nullptr;
    }
    QStringList calls() const
    {
        QStringList out;
        for (const Step& s : steps)
            out << s.call;
        return out;
    }
};

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replaceKeepsModeAndLinks()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(u"real.lmx"_s);
        writePlain(real, "old");
        // With a common umask of 022 a new file would not end up as 0640, so finding this mode
        // after the replacement shows that it was carried over from the old file.
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
        const QString link = dir.filePath(u"link.lmx"_s);
        QVERIFY(QFile::link(real, link));

        // The write is given the link's path but has to replace the file behind it. A rename onto
        // the link's own path would turn the link into a regular file and leave real.lmx with the
        // old text.
        QVERIFY(AtomicFile::writeWhole(link, "new contents"));
        QVERIFY2(QFileInfo(link).isSymLink(), "the link stays a link");
        QCOMPARE(readAll(real), QByteArray("new contents"));
        QCOMPARE(modeOf(real), 0640u);

        // This target does not exist yet, so there is no mode to keep and the one passed in
        // applies.
        QVERIFY(AtomicFile::writeWhole(dir.filePath(u"thumb.png"_s), "png", nullptr, 0600));
        QCOMPARE(modeOf(dir.filePath(u"thumb.png"_s)), 0600u);
        QCOMPARE(entries(dir.path()), (QStringList{u"link.lmx"_s, u"real.lmx"_s, u"thumb.png"_s}));
    }

    void failureLeavesTheTargetAndNoTemporary_data()
    {
        // A third of each size is written at a time, against a limit of 1024 bytes. With 3000 the
        // first chunk of 1000 fits and the second crosses the limit; with 300000 the first chunk
        // of 100000 is already too large.
        QTest::addColumn<int>("size");
        QTest::newRow("small") << 3000;
        QTest::newRow("large") << 300000;
    }

    void failureLeavesTheTargetAndNoTemporary()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"set.lmx"_s);
        writePlain(target, "old contents");
        const QByteArray chunk(size / 3, 'x');

        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        AtomicFile file(target);
        const bool opened = file.open();
        bool written = opened;
        for (int i = 0; i < 3 && written; ++i)
            written = file.write(chunk);
        const bool committed = written && file.commit();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        QVERIFY(opened);
        QVERIFY(!written);
        QVERIFY(!committed);
        QCOMPARE(file.errorNumber(), EFBIG);
        QVERIFY(file.outOfSpace());
        QVERIFY(!file.permissionDenied());
        QVERIFY2(!file.commit(), "a failed file cannot be committed later");
        QCOMPARE(readAll(target), QByteArray("old contents"));
        QCOMPARE(entries(dir.path()), QStringList{u"set.lmx"_s});
    }

    void unfinishedOrImpossibleWritesLeaveNothing()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"set.lmx"_s);
        writePlain(target, "old");
        {
            AtomicFile file(target);
            QVERIFY(file.open());
            QVERIFY(file.write("new"));
            // Two entries: the old target and the temporary file beside it. Until a commit the new
            // bytes stay out of the target.
            QCOMPARE(entries(dir.path()).size(), 2);
        } // never committed
        QCOMPARE(readAll(target), QByteArray("old"));
        QCOMPARE(entries(dir.path()), QStringList{u"set.lmx"_s});

        // A folder stands where the target should go. The write must fail and also remove whatever
        // it had created beside the folder, which the last listing of this test checks.
        QVERIFY(QDir(dir.path()).mkdir(u"folder.lmx"_s));
        int error = 0;
        QVERIFY(!AtomicFile::writeWhole(dir.filePath(u"folder.lmx"_s), "x", &error));
        QCOMPARE(error, EISDIR);
        QVERIFY(!AtomicFile::writeWhole(dir.filePath(u"no/such/dir.lmx"_s), "x", &error));
        QCOMPARE(error, ENOENT);
        QCOMPARE(entries(dir.path()), (QStringList{u"folder.lmx"_s, u"set.lmx"_s}));
    }

    void aLivingWritersTemporaryIsNoLeftover()
    {
        // Two writers of one file: the first one's commit must not sweep the second one's
        // temporary file away.
        QTemporaryDir dir;
        const QString target = dir.filePath(u"set.lmx"_s);
        AtomicFile slow(target);
        QVERIFY(slow.open());
        QVERIFY(slow.write("slow"));
        const QStringList during = entries(dir.path());
        // The target does not exist yet, so the one entry is the slow writer's temporary file.
        QCOMPARE(during.size(), 1);
        QVERIFY(AtomicFile::isTemporaryNameFor(u"set.lmx"_s, during.first()));
        QVERIFY(AtomicFile::writeWhole(target, "fast"));
        // This commit needs the temporary file to have survived the other writer's sweep. It comes
        // second, so its contents replace "fast".
        QVERIFY(slow.commit());
        QCOMPARE(readAll(target), QByteArray("slow"));
        QCOMPARE(entries(dir.path()), QStringList{u"set.lmx"_s});
    }

    void writersOfOneFileAtOnceAllSucceed()
    {
        // Each commit sweeps the target's leftovers; a sweep must never take the temporary
        // file of a writer still at work (just created, or written and about to be renamed).
        QTemporaryDir dir;
        const QString target = dir.filePath(u"thumb.png"_s);
        std::atomic<int> failures{0};
        std::atomic<int> lastError{0};
        std::vector<std::thread> writers;
        // Four threads make 300 writes each to one target, 1200 in all. The thread number is
        // captured by value because the loop changes it; the rest is captured by reference and
        // outlives the threads, which are joined below.
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([&, t] {
                const QByteArray bytes(64, char('a' + t));
                for (int i = 0; i < 300; ++i) {
                    int error = 0;
                    if (!AtomicFile::writeWhole(target, bytes, &error)) {
                        // A QVERIFY in here would just leave the lambda, so failures are counted
                        // in atomics and checked after the join.
                        ++failures;
                        lastError = error;
                    }
                }
            });
        for (std::thread& w : writers)
            w.join();
        QVERIFY2(
            failures == 0,
            qPrintable(
                u"%1 writes failed, last error %2"_s.arg(failures.load()).arg(lastError.load())));
        QCOMPARE(entries(dir.path()), QStringList{u"thumb.png"_s});
        // Which thread wins is open, so the length is checked, not the letter.
        QCOMPARE(readAll(target).size(), 64);
    }

    void cacheDirectoriesAreSweptOncePerProcess()
    {
        QTemporaryDir dir;
        QVERIFY(killedWriter(dir.filePath(u"a.png"_s)));
        QVERIFY(killedWriter(dir.filePath(u"b.png"_s)));
        // The ending "backup" is as long as a temporary file's random-looking one, so a sweep
        // going by length alone would delete this user's file.
        writePlain(dir.filePath(u"c.png.backup"_s), "mine");
        QCOMPARE(entries(dir.path()).size(), 3);
        const auto once = AtomicFile::Sweep::OncePerDirectory;
        // Writing d.png clears the leftovers of a.png and b.png too: in this mode the sweep covers
        // the whole directory, not just the names belonging to the target.
        QVERIFY(AtomicFile::writeWhole(dir.filePath(u"d.png"_s), "d", nullptr, 0600, once));
        QCOMPARE(entries(dir.path()), (QStringList{u"c.png.backup"_s, u"d.png"_s}));

        QVERIFY(killedWriter(dir.filePath(u"a.png"_s)));
        // The new leftover of a.png survives this write and makes the fourth entry, beside
        // c.png.backup, d.png and e.png.
        QVERIFY(AtomicFile::writeWhole(dir.filePath(u"e.png"_s), "e", nullptr, 0600, once));
        QCOMPARE(entries(dir.path()).size(), 4); // this directory was swept already
        // Without the once-per-directory mode, a write sweeps its own target's leftovers each
        // time, so a.png's goes now.
        QVERIFY(AtomicFile::writeWhole(dir.filePath(u"a.png"_s), "a"));
        QCOMPARE(entries(dir.path()),
                 (QStringList{u"a.png"_s, u"c.png.backup"_s, u"d.png"_s, u"e.png"_s}));
    }

    // The data reach the disk before the name points at them, and the new name reaches it
    // after the rename: a crash at any moment leaves the old file or the whole new one.
    void dataSyncedBeforeTheRenameAndTheDirectoryAfter()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"set.lmx"_s);
        writePlain(target, "old");
        const QByteArray bytes(70000, 'n');
        SystemCallWatch watch;
        QVERIFY(AtomicFile::writeWhole(target, bytes));
        QCOMPARE(watch.calls(),
                 (QStringList{u"create"_s, u"sync file"_s, u"rename"_s, u"sync directory"_s}));
        const FileId written = idOfPath(target);
        QVERIFY2(watch.steps[0].file == written, "the file created is the one now in place");
        QVERIFY2(watch.steps[1].file == written, "the file synced is the one renamed");
        QCOMPARE(watch.steps[1].size, bytes.size()); // synced after its last byte
        QVERIFY(watch.steps[2].file == written);
        QVERIFY2(watch.steps[3].file == idOfPath(dir.path()), "the target's own directory");
        QCOMPARE(readAll(target), bytes);
    }

    // A deferred sync still replaces the file whole by a rename, and leaves the syncing to one
    // sync of the file system afterwards.
    void deferredSyncRenamesWithoutSyncing()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"picture.jpg"_s);
        writePlain(target, "old");
        {
            SystemCallWatch watch;
            AtomicFile file(target);
            file.setDeferredSync(true);
            QVERIFY(file.open() && file.write("new") && file.commit());
            QCOMPARE(watch.calls(), (QStringList{u"create"_s, u"rename"_s}));
        }
        QCOMPARE(readAll(target), QByteArray("new"));
        QCOMPARE(entries(dir.path()), QStringList{u"picture.jpg"_s});
        int error = -1;
        QVERIFY(AtomicFile::syncFileSystem(dir.path(), &error));
        QCOMPARE(error, 0);
        QVERIFY(!AtomicFile::syncFileSystem(dir.filePath(u"missing"_s), &error));
        QCOMPARE(error, ENOENT);
    }

    // A deferred directory sync still syncs the file before the rename, so the old or the new
    // contents survive a crash; the directory is synced once by the writer afterwards.
    void deferredDirectorySyncSyncsTheFileFirst()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"picture.jpg.xmp"_s);
        writePlain(target, "old");
        {
            SystemCallWatch watch;
            AtomicFile file(target);
            file.setDirectorySyncDeferred(true);
            QVERIFY(file.open() && file.write("new") && file.commit());
            QCOMPARE(watch.calls(), (QStringList{u"create"_s, u"sync file"_s, u"rename"_s}));
            QVERIFY(AtomicFile::syncDirectory(dir.path()));
            QCOMPARE(watch.calls().last(), u"sync directory"_s);
        }
        QCOMPARE(readAll(target), QByteArray("new"));
        int error = -1;
        QVERIFY(!AtomicFile::syncDirectory(dir.filePath(u"missing"_s), &error));
        QCOMPARE(error, ENOENT);
    }

    // A name someone else made first (here a link, planted just before the temporary file is
    // created) is neither followed nor taken over: the write goes on under another name, and
    // the file the link names stays as it was, or is not made at all.
    void aTemporaryNameTakenFirstIsLeftAlone_data()
    {
        QTest::addColumn<bool>("linkedFileExists");
        QTest::newRow("a link to someone's file") << true;
        QTest::newRow("a link to a name not yet taken") << false;
    }

    void aTemporaryNameTakenFirstIsLeftAlone()
    {
        QFETCH(bool, linkedFileExists);
        QTemporaryDir dir;
        const QString linked = dir.filePath(u"theirs.txt"_s);
        if (linkedFileExists)
            writePlain(linked, "not yours");
        const QString target = dir.filePath(u"set.lmx"_s);
        writePlain(target, "old");
        SystemCallWatch watch;
        watch.plantLinkTo = linked;
        const bool written = AtomicFile::writeWhole(target, "new contents");
        QCOMPARE(watch.planted.size(), 1);
        QVERIFY(written);
        QCOMPARE(watch.calls().count(u"create"_s), 2);
        QCOMPARE(readAll(target), QByteArray("new contents"));
        QCOMPARE(QFileInfo::exists(linked), linkedFileExists);
        if (linkedFileExists)
            QCOMPARE(readAll(linked), QByteArray("not yours"));
        QVERIFY2(QFileInfo(watch.planted.first()).isSymLink(), "the link is not swept either");
        QCOMPARE(QFileInfo(watch.planted.first()).symLinkTarget(), linked);
    }

    void temporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        QTemporaryDir dir;
        AtomicFile file(dir.filePath(u"set.lmx"_s));
        file.open();
        // The real name is taken from the listing, as its ending is not known in advance. The file
        // and its directory vanish when this function returns, but the rows need just the text. If
        // the open failed, this is an empty string and the first row fails.
        const QString made = entries(dir.path()).value(0);
        QTest::newRow("one it made") << made << true;
        QTest::newRow("for another file") << (u'x' + made) << false;
        // Swaps the last two characters for a pair that is sure to differ, "bb" if the name
        // happens to end in "aa". Length and character set stay right, so the check characters
        // alone can give the name away.
        QTest::newRow("other check characters")
            << (made.left(made.size() - 2) + (made.endsWith(u"aa") ? u"bb"_s : u"aa"_s)) << false;
        QTest::newRow("a word of the same length") << u"set.lmx.backup"_s << false;
        QTest::newRow("too long") << (made + u'0') << false;
        QTest::newRow("too short") << u"set.lmx.bak"_s << false;
        QTest::newRow("not letters or digits") << u"set.lmx.ab-c.d"_s << false;
        QTest::newRow("the file itself") << u"set.lmx"_s << false;
    }

    void temporaryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QCOMPARE(AtomicFile::isTemporaryNameFor(u"set.lmx"_s, name), ours);
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_platform_atomicfile.moc"
