#include "platform/AtomicFile.h"

#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmx {
namespace {

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kAlphabetSize = 62;
constexpr int kRandomLength = 4;
constexpr int kSuffixLength = 6; // four random characters and two check characters

// The check characters tie a suffix to its target name, so that a file the user named
// "set.lmx.backup" is not taken for one of ours (one chance in 3844).
QString checkCharacters(const QString& targetName, QStringView random)
{
    std::uint32_t h = 2166136261u;
    const QByteArray bytes = (targetName + u'.' + random.toString()).toUtf8();
    for (char c : bytes) {
        h ^= std::uint8_t(c);
        h *= 16777619u;
    }
    QString out;
    out.append(QChar::fromLatin1(kAlphabet[h % kAlphabetSize]));
    out.append(QChar::fromLatin1(kAlphabet[(h / kAlphabetSize) % kAlphabetSize]));
    return out;
}

QString randomSuffix(const QString& targetName)
{
    QString random;
    for (int i = 0; i < kRandomLength; ++i)
        random.append(
            QChar::fromLatin1(kAlphabet[QRandomGenerator::global()->bounded(kAlphabetSize)]));
    return random + checkCharacters(targetName, random);
}

std::atomic<const AtomicFile::SystemCalls*> g_replacedCalls{nullptr};

int openFile(const char* path, int flags, mode_t mode = 0)
{
    if (const AtomicFile::SystemCalls* calls = g_replacedCalls.load(std::memory_order_acquire))
        return calls->open(path, flags, mode);
    return ::open(path, flags, mode);
}

int syncFile(int fd)
{
    if (const AtomicFile::SystemCalls* calls = g_replacedCalls.load(std::memory_order_acquire))
        return calls->fsync(fd);
    return ::fsync(fd);
}

int renameFile(const char* from, const char* to)
{
    if (const AtomicFile::SystemCalls* calls = g_replacedCalls.load(std::memory_order_acquire))
        return calls->rename(from, to);
    return ::rename(from, to);
}

bool writeFully(int fd, const char* data, qsizetype size, int& error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (n == 0) { // a regular file that takes nothing more is full
            error = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// File systems without sync support report EINVAL: nothing more can be done there.
bool syncFd(int fd, int& error)
{
    while (syncFile(fd) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EINVAL)
            return true;
        error = errno;
        return false;
    }
    return true;
}

// Where the file system has no locks at all, the file is kept unlocked, as before locks.
bool lockedAndStillNamed(int fd, const QString& name)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK && errno != EINTR;
    struct stat opened
    {};
    struct stat named
    {};
    return ::fstat(fd, &opened) == 0 && ::lstat(fileNameToBytes(name).constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

AtomicFile::AtomicFile(const QString& path)
{
    // Replacing a link would cut it: the file it points to is what gets replaced.
    if (!isSymbolicLink(path))
        m_target = QFileInfo(path).absoluteFilePath();
    else
        m_target = pathExists(path) ? canonicalPath(path) : symbolicLinkTarget(path);
}

AtomicFile::~AtomicFile()
{
    cancel();
}

void AtomicFile::fail(int error)
{
    if (m_error == 0)
        m_error = error;
    removeTemporary();
}

void AtomicFile::removeTemporary()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(fileNameToBytes(m_temporary).constData());
        m_temporary.clear();
    }
}

void AtomicFile::cancel()
{
    removeTemporary();
}

bool AtomicFile::open()
{
    if (m_opened) {
        fail(EBUSY);
        return false;
    }
    m_opened = true;
    const QByteArray target = fileNameToBytes(m_target);
    struct stat existing
    {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        fail(errno);
        return false;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        fail(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    const mode_t mode = m_mode ? mode_t(*m_mode) : exists ? (existing.st_mode & 07777) : 0666;
    const QString targetName = QFileInfo(m_target).fileName();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = m_target + u'.' + randomSuffix(targetName);
        const int fd = openFile(fileNameToBytes(candidate).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            fail(errno);
            return false;
        }
        // Held until the rename: a writer sweeping leftovers leaves a locked one alone. A
        // sweeper may have taken the file between its creation and this lock (then it is
        // gone or going): start again under another name.
        if (!lockedAndStillNamed(fd, candidate)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_temporary = candidate;
        // The umask applies at creation; an existing target's own bits are kept exactly.
        if ((exists || m_mode) && ::fchmod(m_fd, mode) != 0) {
            fail(errno);
            return false;
        }
        return true;
    }
    fail(EEXIST);
    return false;
}

bool AtomicFile::write(QByteArrayView bytes)
{
    if (m_fd < 0) {
        if (m_error == 0)
            m_error = EBADF;
        return false;
    }
    int error = 0;
    if (!writeFully(m_fd, bytes.data(), bytes.size(), error)) {
        fail(error);
        return false;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (m_fd < 0) {
        if (m_error == 0)
            m_error = EBADF;
        return false;
    }
    int error = 0;
    if (!m_deferredSync && !syncFd(m_fd, error)) {
        fail(error);
        return false;
    }
    // A deferred sync starts the writing now, so the one sync that follows finds little left.
    if (m_deferredSync)
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    const FileVersion written = FileVersion::ofDescriptor(m_fd);
    // Renamed while still open and locked: closed first, the file could be swept as a
    // leftover before the rename.
    if (renameFile(fileNameToBytes(m_temporary).constData(),
                   fileNameToBytes(m_target).constData()) != 0) {
        fail(errno);
        return false;
    }
    m_temporary.clear();
    m_committed = written;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        fail(errno);
        return false;
    }
    if (m_deferredSync || m_directorySyncDeferred) {
        removeLeftovers();
        return true;
    }
    // The rename is durable only once the directory is: a failure here is still reported,
    // although the new contents are in place.
    if (!syncDirectory(QFileInfo(m_target).absolutePath(), &error)) {
        fail(error);
        return false;
    }
    removeLeftovers();
    return true;
}

bool AtomicFile::syncDirectory(const QString& directory, int* error)
{
    int failure = 0;
    const int dirFd =
        openFile(fileNameToBytes(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        failure = errno;
    } else {
        if (!syncFd(dirFd, failure) && failure == 0)
            failure = EIO;
        ::close(dirFd);
    }
    if (error)
        *error = failure;
    return failure == 0;
}

bool AtomicFile::syncFileSystem(const QString& path, int* error)
{
    const int fd = openFile(fileNameToBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::syncfs(fd) != 0)
            failure = errno;
        ::close(fd);
    }
    if (error)
        *error = failure;
    return failure == 0;
}

void AtomicFile::setSystemCallsForTests(const SystemCalls* calls)
{
    g_replacedCalls.store(calls, std::memory_order_release);
}

bool AtomicFile::isTemporaryNameFor(const QString& targetName, const QString& fileName)
{
    if (fileName.size() != targetName.size() + 1 + kSuffixLength ||
        !fileName.startsWith(targetName) || fileName.at(targetName.size()) != u'.')
        return false;
    const QStringView suffix = QStringView(fileName).right(kSuffixLength);
    for (QChar c : suffix)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80))
            return false;
    return suffix.right(2) == checkCharacters(targetName, suffix.left(kRandomLength));
}

void AtomicFile::removeLeftovers() const
{
    const QFileInfo target(m_target);
    const QString targetName = target.fileName();
    const QString dirName = target.absolutePath();
    const bool wholeDirectory = m_sweep == Sweep::OncePerDirectory;
    if (wholeDirectory) {
        static QMutex mutex;
        static QSet<QString> swept;
        const QMutexLocker lock(&mutex);
        if (swept.contains(dirName))
            return;
        swept.insert(dirName);
    }
    DIR* dir = ::opendir(fileNameToBytes(dirName).constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    // Most names are told apart by their bytes alone (a cache directory holds thousands).
    const QByteArray prefix = fileNameToBytes(targetName) + '.';
    const size_t length = size_t(prefix.size()) + kSuffixLength;
    while (const dirent* entry = ::readdir(dir)) {
        const size_t n = std::strlen(entry->d_name);
        if (wholeDirectory) {
            if (n <= kSuffixLength + 1 || entry->d_name[n - kSuffixLength - 1] != '.')
                continue;
            const QString name = fileNameFromBytes(entry->d_name);
            if (!isTemporaryNameFor(name.left(name.size() - kSuffixLength - 1), name))
                continue;
        } else if (n != length ||
                   std::memcmp(entry->d_name, prefix.constData(), size_t(prefix.size())) != 0 ||
                   !isTemporaryNameFor(targetName, fileNameFromBytes(entry->d_name))) {
            continue;
        }
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st
        {};
        // Only a plain file of this user that no living writer holds.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

QString AtomicFile::errorString() const
{
    return m_error == 0 ? QString() : qt_error_string(m_error);
}

bool AtomicFile::permissionDenied() const
{
    return m_error == EACCES || m_error == EPERM || m_error == EROFS;
}

bool AtomicFile::outOfSpace() const
{
    // EFBIG: the file system's (or the process's) largest file, which to the user is no room
    // for it either.
    return m_error == ENOSPC || m_error == EDQUOT || m_error == EFBIG;
}

bool AtomicFile::writeWhole(const QString& path, QByteArrayView bytes, int* error,
                            std::optional<unsigned> mode, Sweep sweep)
{
    AtomicFile file(path);
    if (mode)
        file.setPermissions(*mode);
    file.setSweep(sweep);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (error)
        *error = file.errorNumber();
    return ok;
}

} // namespace lmx
