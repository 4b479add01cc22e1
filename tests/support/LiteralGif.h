#pragma once

#include <QByteArray>
#include <QImage>

#include <algorithm>

namespace lmx::test {

// A GIF of a 6x7x6 colour cube, its LZW codes all literals of 9 bits (a clear code before the
// table would widen them): a plain encoder of a few lines, the decoder's work the same.
inline QByteArray literalGif(const QImage& picture)
{
    QByteArray out("GIF89a");
    auto u16 = [&out](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    u16(picture.width());
    u16(picture.height());
    out.append(char(0xF7)); // a global table of 256 colours
    out.append(2, '\0');
    for (int i = 0; i < 256; ++i) {
        const int r = i / 42 % 6, g = i / 6 % 7, b = i % 6;
        out.append(char(r * 51));
        out.append(char(g * 42));
        out.append(char(b * 51));
    }
    out.append(',');
    u16(0);
    u16(0);
    u16(picture.width());
    u16(picture.height());
    out.append('\0');
    out.append(char(8));
    QByteArray codes;
    quint32 bits = 0;
    int held = 0;
    auto put = [&](int code) {
        bits |= quint32(code) << held;
        held += 9;
        while (held >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    };
    int sinceClear = 0;
    put(256);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (++sinceClear == 250) {
                put(256);
                sinceClear = 1;
            }
            const QRgb c = line[x];
            put(qRed(c) * 6 / 256 * 42 + qGreen(c) * 7 / 256 * 6 + qBlue(c) * 6 / 256);
        }
    }
    put(257);
    if (held > 0)
        codes.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, codes.size() - at);
        out.append(char(n));
        out.append(codes.mid(at, n));
    }
    out.append('\0');
    out.append(';');
    return out;
}

} // namespace lmx::test
