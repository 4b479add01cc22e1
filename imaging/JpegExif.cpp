/*
 * Reads the orientation and the embedded thumbnail from EXIF data, finds where a JPEG's first scan
 * begins, and turns a decoded picture upright. JpegExif::read walks the JPEG segments and passes
 * the first EXIF payload to readTiffBlock, which readTiff calls directly for a block that comes
 * without a JPEG around it. The firstScan that read finds is what hasEndAfterScan expects, and the
 * orientation is what applyOrientation expects. Fields that are not found keep their initial
 * values.
 */
#include "imaging/JpegExif.h"

#include "platform/ByteReader.h"

#include <QTransform>

namespace lmx {
namespace {

// Offsets inside the block count from its first byte. Results are stored as they are found, so an
// orientation survives a damaged thumbnail directory.
void readTiffBlock(QByteArrayView tiff, JpegExif& exif)
{
    if (tiff.size() < 8)
        return;
    const bool big = tiff[0] == 'M';
    ByteReader r(tiff, big);
    bool ok = true;
    if (r.u16(2, ok) != 42 || !ok)
        return;
    const auto ifd0 = r.u32(4, ok);
    const auto count0 = r.u16(ifd0, ok);
    if (!ok)
        return;
    for (int i = 0; i < count0; ++i) {
        const qsizetype entry = qsizetype(ifd0) + 2 + qsizetype(i) * 12;
        bool entryOk = true;
        if (r.u16(entry, entryOk) == 0x0112 && entryOk) {
            // The orientation is a SHORT in the first half of the value field, so it is read as 16
            // bits in either byte order.
            const int value = r.u16(entry + 8, entryOk);
            if (entryOk && value >= 1 && value <= 8)
                exif.orientation = value;
        }
    }
    // The second directory describes the thumbnail; its offset follows the entries of the first.
    const auto ifd1 = r.u32(qsizetype(ifd0) + 2 + qsizetype(count0) * 12, ok);
    if (!ok || ifd1 == 0)
        return;
    const auto count1 = r.u16(ifd1, ok);
    if (!ok)
        return;
    std::uint32_t offset = 0, length = 0;
    for (int i = 0; i < count1; ++i) {
        const qsizetype entry = qsizetype(ifd1) + 2 + qsizetype(i) * 12;
        bool entryOk = true;
        const auto tag = r.u16(entry, entryOk);
        const auto value = r.u32(entry + 8, entryOk);
        if (!entryOk)
            return;
        if (tag == 0x0201)
            offset = value;
        else if (tag == 0x0202)
            length = value;
    }
    // Both tags must have been present, and the range must lie inside the block before it is
    // sliced.
    if (offset > 0 && length > 0 && r.has(offset, length))
        exif.thumbnail = tiff.sliced(offset, length);
}

} // namespace

JpegExif JpegExif::read(QByteArrayView jpeg)
{
    JpegExif exif;
    ByteReader r(jpeg, true);
    bool ok = true;
    qsizetype pos = 2;
    bool exifSeen = false;
    while (ok && r.has(pos, 4)) {
        if (r.u8(pos, ok) != 0xFF)
            break;
        const auto marker = r.u8(pos + 1, ok);
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA) {
            // Points at the scan marker itself, not at the data behind it.
            exif.firstScan = pos;
            break;
        }
        if (marker == 0xD9)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        const auto length = r.u16(pos + 2, ok);
        if (!ok || length < 2 || !r.has(pos + 2, length))
            break;
        // Length 8 covers the length field and the six-byte identifier, so the slice stays inside
        // the segment. Other APP1 segments, such as XMP, fail the comparison and are skipped.
        if (marker == 0xE1 && !exifSeen && length >= 8 &&
            jpeg.sliced(pos + 4, 6) == QByteArrayView("Exif\0\0", 6)) {
            exifSeen = true;
            // The TIFF block starts after marker, length and identifier (2 + 2 + 6); a segment of
            // length 108 leaves 100 bytes for it.
            readTiffBlock(jpeg.sliced(pos + 10, length - 8), exif);
        }
        pos += 2 + length;
    }
    return exif;
}

JpegExif JpegExif::readTiff(QByteArrayView tiff)
{
    JpegExif exif;
    if (tiff.startsWith(QByteArrayView("Exif\0\0", 6)))
        tiff = tiff.sliced(6);
    readTiffBlock(tiff, exif);
    return exif;
}

bool JpegExif::hasEndAfterScan(QByteArrayView jpeg, qsizetype firstScan)
{
    // A negative position means that no scan was found.
    if (firstScan < 0)
        return false;
    // In entropy-coded data 0xFF is always followed by 0x00 or a restart marker, so the
    // pair FF D9 after the first scan is the end-of-image marker.
    for (qsizetype i = jpeg.size() - 2; i > firstScan; --i) {
        // The casts matter where char is signed: the byte would otherwise be -1 and never equal
        // 0xFF.
        if (std::uint8_t(jpeg[i]) == 0xFF && std::uint8_t(jpeg[i + 1]) == 0xD9)
            return true;
    }
    return false;
}

// Orientations 5 to 8 swap width and height. For 5, the quarter turn clockwise moves the top left
// pixel to the top right and the mirroring brings it back, which together flips the picture along
// its main diagonal. Value 1 and values out of range return the picture unchanged.
QImage JpegExif::applyOrientation(const QImage& image, int orientation)
{
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(-90)).mirrored(true, false);
    case 8:
        return image.transformed(QTransform().rotate(-90));
    default:
        return image;
    }
}

} // namespace lmx
