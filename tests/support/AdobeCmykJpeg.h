#pragma once

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <vector>

#include <turbojpeg.h>

namespace lmx::test {

// A CMYK JPEG as prepress programs write one: YCCK with Adobe's marker, the inks stored
// inverted (255 no ink), chosen so that a reader taking each colour as ink times black gives the
// picture back. Empty when the library could not encode it.
inline QByteArray adobeCmykJpeg(const QImage& picture, int quality = 90)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> cmyk(size_t(rgb.width()) * size_t(rgb.height()) * 4);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* in = rgb.constScanLine(y);
        unsigned char* out = &cmyk[size_t(y) * size_t(rgb.width()) * 4];
        for (int x = 0; x < rgb.width(); ++x) {
            const int k = std::max({int(in[3 * x]), int(in[3 * x + 1]), int(in[3 * x + 2]), 1});
            for (int c = 0; c < 3; ++c)
                out[4 * x + c] = uchar(in[3 * x + c] * 255 / k);
            out[4 * x + 3] = uchar(k);
        }
    }
    tjhandle handle = tjInitCompress();
    if (!handle)
        return {};
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(handle, cmyk.data(), rgb.width(), 0, rgb.height(), TJPF_CMYK,
                                   &jpeg, &size, TJSAMP_420, quality, 0);
    QByteArray bytes =
        failed ? QByteArray() : QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(size));
    tjFree(jpeg);
    tjDestroy(handle);
    return bytes;
}

} // namespace lmx::test
