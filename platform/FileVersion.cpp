#include "platform/FileVersion.h"

#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"

#include <QFileInfo>
#include <QHashFunctions>

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmx {
namespace {

// Wider than a tick of any local file system's clock and than a small skew between this
// computer's clock and a file server's.
constexpr qint64 kUncertainNanoseconds = 2'000'000'000;
constexpr std::size_t kHashSeed = 0x9e3779b97f4a7c15u;

qint64 nowNanoseconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::uint64_t hashOf(QByteArrayView bytes)
{
    return std::uint64_t(qHashBits(bytes.data(), size_t(bytes.size()), kHashSeed)) ^
           std::uint64_t(bytes.size());
}

// The bytes of the regular file at `path` if it still has the stamp `expected`.
bool readIfStamp(const QString& path, const FileVersion& expected, QByteArray& bytes)
{
    const int fd = ::open(fileNameToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const FileVersion opened = FileVersion::ofDescriptor(fd);
    bool ok = opened.sameStamp(expected);
    if (ok) {
        bytes.resize(opened.size());
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        // A file that grew or shrank while read is another version anyway.
        char more = 0;
        ok = done == bytes.size() && ::read(fd, &more, 1) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

FileVersion FileVersion::fromStat(const void* stat)
{
    const auto& st = *static_cast<const struct stat*>(stat);
    FileVersion v;
    if (!S_ISREG(st.st_mode))
        return v;
    v.m_exists = true;
    v.m_device = std::uint64_t(st.st_dev);
    v.m_inode = std::uint64_t(st.st_ino);
    v.m_size = qint64(st.st_size);
    v.m_seconds = qint64(st.st_mtim.tv_sec);
    v.m_nanoseconds = qint64(st.st_mtim.tv_nsec);
    v.m_takenAt = nowNanoseconds();
    return v;
}

FileVersion FileVersion::ofPath(const QString& path)
{
    struct stat st
    {};
    if (path.isEmpty() || ::stat(fileNameToBytes(path).constData(), &st) != 0)
        return {};
    return fromStat(&st);
}

FileVersion FileVersion::ofDescriptor(int fd)
{
    struct stat st
    {};
    if (::fstat(fd, &st) != 0)
        return {};
    return fromStat(&st);
}

QDateTime FileVersion::modified() const
{
    if (!m_exists)
        return {};
    return QDateTime::fromMSecsSinceEpoch(m_seconds * 1000 + m_nanoseconds / 1'000'000);
}

void FileVersion::setContents(QByteArrayView bytes)
{
    m_hash = hashOf(bytes);
    m_hasHash = true;
}

bool FileVersion::sameStamp(const FileVersion& other) const
{
    return m_exists == other.m_exists && m_device == other.m_device && m_inode == other.m_inode &&
           m_size == other.m_size && m_seconds == other.m_seconds &&
           m_nanoseconds == other.m_nanoseconds;
}

bool FileVersion::needsContentCheck() const
{
    // Whole seconds: a file system (or a copy) that keeps no finer times.
    if (m_nanoseconds == 0)
        return true;
    const qint64 modifiedAt = m_seconds * 1'000'000'000 + m_nanoseconds;
    return m_takenAt - modifiedAt < kUncertainNanoseconds;
}

bool FileVersion::isCurrentAt(const QString& path)
{
    const FileVersion now = ofPath(path);
    if (!sameStamp(now))
        return false;
    if (!m_exists || !needsContentCheck())
        return true;
    QByteArray bytes;
    if (!readIfStamp(path, *this, bytes))
        return false;
    if (!m_hasHash)
        return false;
    if (hashOf(bytes) != m_hash)
        return false;
    // The bytes were ours this long after the modification: a later write changes the stamp.
    m_takenAt = now.m_takenAt;
    return true;
}

bool isSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa
    {};
    struct stat sb
    {};
    const bool hasA = ::stat(fileNameToBytes(a).constData(), &sa) == 0;
    const bool hasB = ::stat(fileNameToBytes(b).constData(), &sb) == 0;
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB)
        return false;
    // Neither exists: the same place once their folders are resolved.
    const auto place = [](const QString& path) {
        const QFileInfo info(path);
        const QString folder = canonicalPath(info.absolutePath());
        return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
    };
    return place(a) == place(b);
}

} // namespace lmx
