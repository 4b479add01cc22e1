#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lmx {

// How much disk space the files of a set take and how many of them could not be examined.
struct SetSummary
{
    qsizetype count = 0;
    quint64 totalBytes = 0;
    qsizetype failures = 0;

    QString countText() const { return QString::number(count); }
    QString failuresText() const { return QString::number(failures); }
    // "(5368709120 байт)"
    QString bytesText() const;
    // Megabytes above 1048576 bytes, else kilobytes, two decimals with a point.
    QString sizeText() const;
};

// The size of a file, or nothing when its status cannot be read.
using FileSizeReader = std::function<std::optional<quint64>(const QString& path)>;

// Field 13 of every image: stored paths, resolved as the panes resolve them.
SetSummary summarizeFiles(const QStringList& storedPaths, const QString& setFilePath = {});
SetSummary summarizeFiles(const QStringList& storedPaths, const QString& setFilePath,
                          const FileSizeReader& sizeOf);

} // namespace lmx
