#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace lmx {

// The shared thumbnail cache of the desktop: PNG files named after the MD5 of the picture's
// file:// URI under <root>/normal, large, x-large and xx-large (at most 128, 256, 512 and 1024
// pixels), valid while their Thumb::URI and Thumb::MTime keys match the picture.
class FreedesktopThumbnails
{
public:
    explicit FreedesktopThumbnails(QString root = {}); // empty: $XDG_CACHE_HOME/thumbnails

    struct Found
    {
        QImage image;
        QSize originalSize; // from Thumb::Image::Width/Height; invalid when absent
    };

    static QString uriOf(const QString& absolutePath);
    static QString fileNameOf(const QString& absolutePath);
    // The directory for a wanted side (in device pixels): "normal" up to 128, "large" up to
    // 256, "x-large" up to 512, "xx-large" up to 1024, empty beyond.
    static QString flavourFor(int side);
    static int flavourSide(const QString& flavour);

    QString root() const { return m_root; }
    QString thumbnailPath(const QString& flavour, const QString& absolutePath) const;

    // A valid thumbnail at least `side` pixels on its longer side, or a null image. With a
    // file size (not -1), a thumbnail that recorded another size is of an earlier file of the
    // same time (replaced by a copy that kept it, or within the same second) and is not valid.
    Found find(const QString& absolutePath, const QDateTime& lastModified, int side,
               qint64 fileSize = -1) const;
    // Writes `image` (already reduced to the flavour's size) atomically with its keys.
    // pausePoint, when given, is called between pieces of the encoded picture: work in the
    // background blocks in it to give way to the screen.
    bool store(const QString& flavour, const QString& absolutePath, const QDateTime& lastModified,
               qint64 fileSize, QSize originalSize, const QImage& image,
               const std::function<void()>& pausePoint = {}) const;
    // The file size (Thumb::Size) a thumbnail of that picture recorded, whatever became of the
    // picture since: what is known of a file that has gone missing.
    std::optional<qint64> recordedFileSize(const QString& absolutePath) const;
    // Whether a picture lies inside the cache itself (those get no thumbnails of their own).
    bool isInside(const QString& absolutePath) const;

private:
    QString m_root;
};

} // namespace lmx
