#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <vector>

#include <tiffio.h>

namespace lmx::test {

// An 8-bit RGB TIFF in square tiles of `tile` pixels (a multiple of 16), LZW-compressed, as
// scanners and map programs write large pictures; empty when libtiff could not write it.
inline QByteArray tiledTiff(const QImage& picture, int tile)
{
    using namespace Qt::StringLiterals;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"tiled.tif"_s);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width(), height = rgb.height();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, std::uint32_t(tile));
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, std::uint32_t(tile));
    std::vector<unsigned char> pixels(size_t(tile) * size_t(tile) * 3);
    bool ok = true;
    for (int top = 0; top < height && ok; top += tile)
        for (int left = 0; left < width && ok; left += tile) {
            std::fill(pixels.begin(), pixels.end(), 0);
            const size_t columns = size_t(std::min(tile, width - left)) * 3;
            for (int y = 0; y < tile && top + y < height; ++y)
                std::memcpy(&pixels[size_t(y) * size_t(tile) * 3],
                            rgb.constScanLine(top + y) + size_t(left) * 3, columns);
            ok = TIFFWriteTile(tiff, pixels.data(), std::uint32_t(left), std::uint32_t(top), 0,
                               0) >= 0;
        }
    TIFFClose(tiff);
    QFile file(path);
    return ok && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace lmx::test
