#pragma once

#include "support/GifBuilder.h"

#include <QImage>

namespace lmx::test {

// A GIF of a 6x7x6 colour cube, its LZW codes all literals of 9 bits (a clear code before the
// table would widen them): a plain encoder of a few lines, the decoder's work the same.
inline QByteArray literalGif(const QImage& picture)
{
    GifSpec s;
    s.screen = picture.size();
    for (int i = 0; i < 256; ++i) {
        const int r = i / 42 % 6, g = i / 6 % 7, b = i % 6;
        s.global.push_back(std::uint32_t(r * 51) << 16 | std::uint32_t(g * 42) << 8 |
                           std::uint32_t(b * 51));
    }
    constexpr int kClear = 256, kEnd = 257, kWidth = 9;
    GifCodePacker codes;
    int sinceClear = 0;
    codes.put(kClear, kWidth);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (++sinceClear == 250) {
                codes.put(kClear, kWidth);
                sinceClear = 1;
            }
            const QRgb c = line[x];
            codes.put(qRed(c) * 6 / 256 * 42 + qGreen(c) * 7 / 256 * 6 + qBlue(c) * 6 / 256,
                      kWidth);
        }
    }
    codes.put(kEnd, kWidth);
    s.codes = codes.finished();
    return gifFile(s);
}

} // namespace lmx::test
