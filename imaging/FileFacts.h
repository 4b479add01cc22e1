#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace lmx {

class DecodedImage;

// Facts about one picture file as the edit dialog and the preliminary pane show them.
struct FileFacts
{
    int width = 0;
    int height = 0;
    int depth = 0; // with the ".ico" / ".gif" name overrides applied
    quint64 fileSize = 0;
    QDateTime created; // invalid when the file system does not record it
    QDateTime lastWrite;
    QDateTime lastAccess;

    // The file system's facts for the path combined with a successfully loaded picture;
    // nullopt when the file's status cannot be read.
    static std::optional<FileFacts> read(const QString& path, const DecodedImage& image);

    // The depth shown for a file: 4 for names ending in ".ico", 8 for ".gif" (any case),
    // otherwise the decoded depth.
    static int shownDepth(const QString& path, int decodedDepth);

    // Edit dialog texts.
    QString sizeText() const;       // "%i на %i пикселей"
    QString depthText() const;      // "%i бит на пиксель"
    QString fileSizeText() const;   // "%.2f килобайт", point as the separator
    QString createdText() const;    // "%d.%m.%Y, %H:%M", empty when unknown
    QString lastWriteText() const;  // "%d.%m.%Y, %H:%M"
    QString lastAccessText() const; // "%d.%m.%Y"

    // Preliminary pane lines (and lumarex-tool facts).
    static QString listSizeLine(int width, int height, int shownDepth); // "%ix%ix%ib"
    static QString listFileSizeLine(quint64 bytes);                     // "%.2f KB"
    static QString listDateLine(const QDateTime& lastWrite);            // "%d.%m.%Y %H:%M"
};

// The six texts of the edit dialog's fact boxes for one path: all "-" when the picture did
// not load, all empty when the file's status cannot be read.
struct FileFactTexts
{
    QString size, depth, fileSize, created, lastWrite, lastAccess;

    static FileFactTexts forImage(const QString& path, const DecodedImage& image);
};

} // namespace lmx
