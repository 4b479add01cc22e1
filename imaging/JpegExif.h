#pragma once

#include <QByteArrayView>
#include <QImage>

namespace lmx {

// What a JPEG's Exif block says that decoding needs.
struct JpegExif
{
    int orientation = 1;      // 1..8 as stored, 1 when absent or invalid
    QByteArrayView thumbnail; // the embedded JPEG thumbnail (IFD1), empty when none
    qsizetype firstScan = -1; // offset of the first SOS marker, -1 when none was found

    static JpegExif read(QByteArrayView jpeg);
    // The same facts from a bare Exif block (a TIFF header and its IFDs), as other containers
    // carry it; a leading "Exif\0\0" is skipped.
    static JpegExif readTiff(QByteArrayView tiff);
    // Whether an end-of-image marker follows the first scan (a cut file has none).
    static bool hasEndAfterScan(QByteArrayView jpeg, qsizetype firstScan);
    // Turns stored pixels upright.
    static QImage applyOrientation(const QImage& image, int orientation);
};

} // namespace lmx
