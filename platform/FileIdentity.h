#pragma once

#include <QByteArray>
#include <QString>

#include <compare>
#include <optional>

namespace lmx {

// One file however it is named: a path given twice, or hard links to one inode.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

struct RegularFileFacts
{
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    FileIdentity identity;
};

// One stat of `path` (in the bytes of fileNameToBytes), links followed, without opening it:
// nothing for what is no regular file, so that a FIFO or device never blocks the caller.
std::optional<RegularFileFacts> regularFileFacts(const QByteArray& path);
std::optional<RegularFileFacts> regularFileFacts(const QString& path);

} // namespace lmx
