#include "platform/FileByPath.h"

#include "platform/FileNameBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmx {
namespace {

QDateTime timeOf(const statx_timestamp& t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

} // namespace

std::optional<FileStatus> fileStatus(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct statx st;
    if (::statx(AT_FDCWD, fileNameToBytes(path).constData(), 0,
                STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME, &st) != 0)
        return std::nullopt;
    FileStatus status;
    status.isFile = S_ISREG(st.stx_mode);
    status.isDirectory = S_ISDIR(st.stx_mode);
    status.size = qint64(st.stx_size);
    status.lastModified = timeOf(st.stx_mtime);
    status.lastRead = timeOf(st.stx_atime);
    if (st.stx_mask & STATX_BTIME)
        status.created = timeOf(st.stx_btime);
    return status;
}

bool pathExists(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(fileNameToBytes(path).constData(), &st) == 0;
}

bool isSymbolicLink(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(fileNameToBytes(path).constData(), &st) == 0 &&
           S_ISLNK(st.st_mode);
}

QString canonicalPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    char* resolved = ::realpath(fileNameToBytes(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString canonical = fileNameFromBytes(resolved);
    std::free(resolved);
    return canonical;
}

QString symbolicLinkTarget(const QString& path)
{
    const QByteArray link = fileNameToBytes(path);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(link.constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return {};
    target.truncate(n);
    if (!target.startsWith('/')) {
        const QString absolute = QFileInfo(path).absolutePath();
        return QDir::cleanPath(absolute + u'/' + fileNameFromBytes(target));
    }
    return QDir::cleanPath(fileNameFromBytes(target));
}

bool openForReading(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    if (path.isEmpty())
        return false;
    // Non-blocking, so that a FIFO does not wait for a writer before it is refused.
    const int fd =
        ::open(fileNameToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

namespace {

bool renameBytesNoReplace(const QByteArray& source, const QByteArray& target)
{
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system without the no-replace rename: a hard link fails on an existing name.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Not even links (FAT): the check and the rename are as close as the system allows.
    struct stat st;
    if (::lstat(target.constData(), &st) == 0)
        return false;
    return std::rename(source.constData(), target.constData()) == 0;
}

// The copy's contents, permissions and time of last change, synced to the disk.
bool fillCopy(QFile& source, int fd)
{
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!writeAllTo(fd, chunk.constData(), n))
            return false;
    }
    struct stat st;
    if (::fstat(source.handle(), &st) != 0)
        return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::fchmod(fd, st.st_mode & 07777);
    ::futimens(fd, times);
    // The copy reaches the disk before it takes its name: a crash leaves no half file there.
    return ::fsync(fd) == 0;
}

} // namespace

bool writeAllTo(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool renameFileNoReplace(const QString& from, const QString& to)
{
    return renameBytesNoReplace(fileNameToBytes(from), fileNameToBytes(to));
}

bool copyFileNoReplace(const QString& from, const QString& to)
{
    const QByteArray target = fileNameToBytes(to);
    struct stat st;
    if (target.isEmpty() || ::lstat(target.constData(), &st) == 0)
        return false; // before reading a possibly large file for nothing
    QFile source;
    if (!openForReading(source, from))
        return false;
    QByteArray temporary = target.left(target.lastIndexOf('/') + 1) + ".lumarex-copy-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool filled = fillCopy(source, fd);
    if (::close(fd) != 0 || !filled || !renameBytesNoReplace(temporary, target)) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace lmx
