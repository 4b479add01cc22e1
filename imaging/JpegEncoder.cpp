#include "imaging/JpegEncoder.h"

#include <turbojpeg.h>

#include <algorithm>

namespace lmx {

QByteArray encodeJpeg(const QImage& picture, int quality)
{
    if (picture.isNull())
        return {};
    const QImage rows =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    tjhandle handle = tjInitCompress();
    if (!handle)
        return {};
    quality = std::clamp(quality, 1, 100);
    // The fast transform loses nothing visible below the highest qualities.
    const int flags = quality <= 90 ? TJFLAG_FASTDCT : 0;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // 32-bit rows are B, G, R, X in memory on the little-endian machines Qt runs on here.
    const int failed =
        tjCompress2(handle, rows.constBits(), rows.width(), int(rows.bytesPerLine()), rows.height(),
                    TJPF_BGRX, &out, &size, TJSAMP_420, quality, flags);
    QByteArray bytes;
    if (!failed && out)
        bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

} // namespace lmx
