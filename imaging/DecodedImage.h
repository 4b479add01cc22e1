#pragma once

#include "imaging/ImageDecoder.h"

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace lmx {

// One decoded picture for the previews: the pixels, the upright size and the depth of the
// file's own pixel format (see ImageDecoder::storedDepth). Owned by value by whoever shows it.
class DecodedImage
{
public:
    DecodedImage() = default;

    // Releases what is held, then decodes the file. Returns 0 on success, a negative value on
    // failure (the object stays empty). A relative path resolves against the current directory.
    // boundingSide above 0 holds the picture reduced to fit that square (see ImageDecoder).
    int load(const QString& path, int boundingSide = 0);
    // Takes the picture of a decode; stays empty when the decode failed.
    void assign(ImageDecoder::Result result);
    void release();
    // Catalogues made on Windows store relative paths with backslashes.
    static QString nativePath(const QString& path);

    bool isEmpty() const { return m_image.isNull(); }
    // The picture's own size; a very large one is held reduced, draw() maps the source.
    int width() const { return m_width; }
    int height() const { return m_height; }
    int depth() const { return m_depth; }
    const QImage& image() const { return m_image; }

    // Stretches the source rectangle of the held picture onto the destination rectangle with
    // smooth filtering (the painter's own hints are restored afterwards). Nothing when empty.
    void draw(QPainter& painter, const QRect& destination, const QRect& source) const;

private:
    QImage m_image;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
};

} // namespace lmx
