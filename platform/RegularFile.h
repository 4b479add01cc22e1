#pragma once

#include "platform/FileVersion.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace lmx {

// Files the user names (set files, CSV, databases) are read whole or handed on by path. A
// FIFO would block the reader in open() or read(), a device such as /dev/zero never ends:
// anything but a regular file is refused before it is opened.
struct RegularFileRead
{
    enum class Status { Ok, Missing, NotRegular, TooLarge, Failed };
    Status status = Status::Failed;
    QByteArray bytes;
    // For NotRegular and TooLarge the message for the user, naming the file; for Missing and
    // Failed the system's reason, for the caller's own message.
    QString error;
    // The version of the file that was opened, taken before its bytes were read.
    FileVersion version;
    bool ok() const { return status == Status::Ok; }
    // Refused by its kind or size: `error` is the whole message.
    bool refused() const { return status == Status::NotRegular || status == Status::TooLarge; }
};

// The message for a path that exists and is not a regular file (a directory, FIFO, device or
// socket); nullopt for a regular file and for a path that names nothing, which the caller's
// own opening reports.
std::optional<QString> notRegularFileMessage(const QString& path);

// The whole of a regular file of at most maxBytes. The size is checked before reading, and
// again while reading a file that grows. The file is opened without blocking even when it has
// been replaced by a FIFO after it was looked at.
RegularFileRead readRegularFile(const QString& path, qint64 maxBytes);

// The same checks, the file opened for reading in pieces instead (`file` closed and false
// when it is refused or cannot be opened).
bool openRegularFile(const QString& path, qint64 maxBytes, QFile& file);

QString notRegularFileText(const QString& path);
QString fileTooLargeText(const QString& path, qint64 maxBytes);

} // namespace lmx
