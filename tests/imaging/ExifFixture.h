#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstdint>

namespace lmx::test {

inline QByteArray encodeJpeg(const QImage& image, int quality = 85)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A JPEG with an Exif block (orientation, and a thumbnail when `thumbnail` is not empty)
// inserted right after its start marker, as cameras write them.
inline QByteArray withExif(const QByteArray& jpeg, const QByteArray& thumbnail, int orientation = 1)
{
    QByteArray tiff;
    auto u16 = [&tiff](std::uint16_t v) {
        tiff.append(char(v & 0xFF));
        tiff.append(char(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(std::uint16_t(v & 0xFFFF));
        u16(std::uint16_t(v >> 16));
    };
    tiff.append("II", 2);
    u16(42);
    u32(8);
    // IFD0: orientation, then the offset of IFD1.
    u16(1);
    u16(0x0112);
    u16(3);
    u32(1);
    u16(std::uint16_t(orientation));
    u16(0);
    const bool hasThumb = !thumbnail.isEmpty();
    u32(hasThumb ? 26 : 0);
    if (hasThumb) {
        u16(2);
        u16(0x0201);
        u16(4);
        u32(1);
        u32(56);
        u16(0x0202);
        u16(4);
        u32(1);
        u32(std::uint32_t(thumbnail.size()));
        u32(0);
        tiff.append(thumbnail);
    }
    QByteArray app1("\xFF\xE1", 2);
    const int length = 2 + 6 + int(tiff.size());
    app1.append(char(length >> 8));
    app1.append(char(length & 0xFF));
    app1.append("Exif\0\0", 6);
    app1.append(tiff);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

} // namespace lmx::test
