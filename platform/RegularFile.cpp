#include "platform/RegularFile.h"

#include "platform/FileNameBytes.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmx {
namespace {

using Status = RegularFileRead::Status;

RegularFileRead failed(Status status, QString error)
{
    RegularFileRead read;
    read.status = status;
    read.error = std::move(error);
    return read;
}

RegularFileRead fromErrno(int error)
{
    return failed(error == ENOENT || error == ENOTDIR ? Status::Missing : Status::Failed,
                  qt_error_string(error));
}

std::optional<RegularFileRead> refusal(const struct stat& st, const QString& path, qint64 maxBytes)
{
    if (!S_ISREG(st.st_mode))
        return failed(Status::NotRegular, notRegularFileText(path));
    if (st.st_size > maxBytes)
        return failed(Status::TooLarge, fileTooLargeText(path, maxBytes));
    return std::nullopt;
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace

QString notRegularFileText(const QString& path)
{
    return QStringLiteral("«%1» не является обычным файлом.").arg(displayedFileName(path));
}

QString fileTooLargeText(const QString& path, qint64 maxBytes)
{
    const QString limit = maxBytes >= (qint64(1) << 20)
                              ? QStringLiteral("%1 МБ").arg(maxBytes >> 20)
                              : QStringLiteral("%1 байт").arg(maxBytes);
    return QStringLiteral("Файл «%1» слишком велик: допускается не более %2.")
        .arg(displayedFileName(path), limit);
}

std::optional<QString> notRegularFileMessage(const QString& path)
{
    struct stat st
    {};
    if (::stat(fileNameToBytes(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return std::nullopt;
    return notRegularFileText(path);
}

bool openRegularFile(const QString& path, qint64 maxBytes, QFile& file)
{
    const QByteArray name = fileNameToBytes(path);
    struct stat st
    {};
    if (::stat(name.constData(), &st) != 0 || refusal(st, path, maxBytes))
        return false;
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || refusal(st, path, maxBytes))
        return false;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    fd.release();
    return true;
}

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes)
{
    const QByteArray name = fileNameToBytes(path);
    // Looked at first, so that a device is never opened at all.
    struct stat st
    {};
    if (::stat(name.constData(), &st) != 0)
        return fromErrno(errno);
    if (auto refused = refusal(st, path, maxBytes))
        return std::move(*refused);

    // Without blocking, should the name have been given to a FIFO since.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return fromErrno(errno);
    if (::fstat(fd.get(), &st) != 0)
        return fromErrno(errno);
    if (auto refused = refusal(st, path, maxBytes))
        return std::move(*refused);

    RegularFileRead read;
    read.version = FileVersion::ofDescriptor(fd.get());
    // One byte more than allowed tells a file that grew past the limit.
    const qint64 limit = maxBytes + 1;
    read.bytes.resize(qsizetype(std::min<qint64>(limit, std::max<qint64>(st.st_size, 0) + 1)));
    qint64 size = 0;
    for (;;) {
        if (size == read.bytes.size()) {
            if (size >= limit)
                break;
            read.bytes.resize(qsizetype(std::min<qint64>(limit, 2 * size + 4096)));
        }
        const ssize_t got =
            ::read(fd.get(), read.bytes.data() + size, size_t(read.bytes.size() - size));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fromErrno(errno);
        }
        if (got == 0)
            break;
        size += got;
    }
    if (size > maxBytes)
        return failed(Status::TooLarge, fileTooLargeText(path, maxBytes));
    read.bytes.truncate(qsizetype(size));
    read.status = Status::Ok;
    return read;
}

} // namespace lmx
