#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace lmx {

// What tells one version of a file on disk from another: its device, inode, size and
// modification time to the nanosecond, and a hash of the bytes for when those cannot decide.
// A replacement by rename has another inode; a rewrite in place another time or size. Two
// writes within one tick of the file system's clock (whole seconds on some file systems, a few
// milliseconds elsewhere) can leave all of them equal: a version taken within that tick of its
// modification, or on a file system without sub-second times, is confirmed by its bytes.
class FileVersion
{
public:
    // No file.
    FileVersion() = default;

    // The version of the file `path` names now (through links); none when it does not exist
    // or is not a regular file.
    static FileVersion ofPath(const QString& path);
    // The version of an open file; none when it cannot be asked.
    static FileVersion ofDescriptor(int fd);

    bool exists() const { return m_exists; }
    qint64 size() const { return m_size; }
    QDateTime modified() const;

    // The bytes of this version, as read or written: kept as their hash.
    void setContents(QByteArrayView bytes);
    bool hasContents() const { return m_hasHash; }

    // Whether the file at `path` is this version still. Equal stamps are trusted when this
    // version was taken well after its modification; otherwise the bytes on disk decide (and
    // once they match long enough after the modification, the stamp alone decides again).
    bool isCurrentAt(const QString& path);

    // Same device, inode, size and time.
    bool sameStamp(const FileVersion& other) const;

private:
    static FileVersion fromStat(const void* st);
    bool needsContentCheck() const;

    bool m_exists = false;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    qint64 m_size = 0;
    qint64 m_seconds = 0;
    qint64 m_nanoseconds = 0;
    // When this version was taken, by the system clock (nanoseconds since the epoch).
    qint64 m_takenAt = 0;
    std::uint64_t m_hash = 0;
    bool m_hasHash = false;
};

// Whether two paths name one file: the same inode when both exist (through links, "./" and
// hard links), else the same absolute path with links in its folders resolved.
bool isSameFile(const QString& a, const QString& b);

} // namespace lmx
