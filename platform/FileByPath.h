#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <optional>

class QFile;

namespace lmx {

// The file system by the program's path strings, through fileNameToBytes (FileNameBytes.h):
// QFile and QFileInfo encode a path with Qt's codec and miss every name that is not UTF-8.

struct FileStatus
{
    bool isFile = false; // a regular file, or a link to one
    bool isDirectory = false;
    qint64 size = 0;
    QDateTime lastModified;
    QDateTime lastRead;
    QDateTime created; // invalid where the file system does not keep it
};

// What the system tells of `path`, links followed; nothing when it does not exist (a broken
// link included).
std::optional<FileStatus> fileStatus(const QString& path);

bool pathExists(const QString& path);
// Whether `path` itself is a symbolic link (broken or not).
bool isSymbolicLink(const QString& path);

// The absolute path with every link and "." or ".." resolved; empty when it does not exist.
QString canonicalPath(const QString& path);

// The absolute path a symbolic link points to, whether or not it exists; empty for no link.
QString symbolicLinkTarget(const QString& path);

// Opens a regular file for reading into `file` (which then owns the descriptor). Anything
// else (a folder, FIFO, device, socket) is refused without blocking on it.
bool openForReading(QFile& file, const QString& path,
                    QIODevice::OpenMode mode = QIODevice::ReadOnly);

// Writes all of `size` bytes to a descriptor, through interruptions and short writes.
bool writeAllTo(int fd, const char* data, qint64 size);

// Moves a file without ever replacing one, also where a plain rename would replace it
// silently. False when `to` exists or the move fails.
bool renameFileNoReplace(const QString& from, const QString& to);
// Copies a file (contents, permissions, time of last change) without ever replacing one; the
// copy is written under a temporary name in the target directory and appears under its own
// name only when complete. False when `to` exists or any step fails.
bool copyFileNoReplace(const QString& from, const QString& to);

} // namespace lmx
