#include "setops/SetSummary.h"

#include "platform/FileByPath.h"
#include "platform/ImagePath.h"

namespace lmx {

QString SetSummary::bytesText() const
{
    return QStringLiteral("(%1 байт)").arg(QString::number(totalBytes));
}

// Exactly 1048576 bytes still read "1024.00 килобайт", while 1572864 bytes read "1.50 мегабайт".
QString SetSummary::sizeText() const
{
    // The C library's "%.2f": a point whatever the user's locale.
    if (totalBytes > 1048576)
        return QString::number(double(totalBytes) / 1048576.0, 'f', 2) +
               QStringLiteral(" мегабайт");
    return QString::number(double(totalBytes) / 1024.0, 'f', 2) + QStringLiteral(" килобайт");
}

SetSummary summarizeFiles(const QStringList& storedPaths, const QString& setFilePath)
{
    return summarizeFiles(storedPaths, setFilePath,
                          [](const QString& path) -> std::optional<quint64> {
                              const std::optional<FileStatus> info = fileStatus(path);
                              if (!info)
                                  return std::nullopt;
                              return quint64(info->size);
                          });
}

SetSummary summarizeFiles(const QStringList& storedPaths, const QString& setFilePath,
                          const FileSizeReader& sizeOf)
{
    SetSummary summary;
    // Counts every stored path, including those that fail below, and a file listed twice adds its
    // size twice.
    summary.count = storedPaths.size();
    for (const QString& stored : storedPaths) {
        if (const std::optional<quint64> size = sizeOf(resolveImagePath(stored, setFilePath)))
            summary.totalBytes += *size;
        else
            ++summary.failures;
    }
    return summary;
}

} // namespace lmx
