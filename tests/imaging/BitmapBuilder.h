#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lmx::test {

// A bitmap file written byte by byte in exactly the layout asked for, so that tests reach the
// layouts no encoder at hand writes (core headers, bit fields, run lengths, odd masks).
struct BitmapSpec
{
    int width = 0;
    int height = 0; // as stored: negative for a picture stored top-down
    int bits = 24;
    std::uint32_t compression = 0;        // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    int headerSize = 40;                  // 12, 40, 52, 56, 108 or 124
    std::vector<std::uint32_t> palette;   // 0xAARRGGBB; written as B, G, R (and a fourth byte)
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
    bool masksAfterHeader = false;        // a 40-byte header followed by three masks
    std::uint32_t coloursUsed = 0;
    QByteArray pixels; // the stored rows, padded, or the run-length stream
};

inline void putLe(QByteArray& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

inline QByteArray bitmapFile(const BitmapSpec& s)
{
    QByteArray info;
    putLe(info, std::uint32_t(s.headerSize), 4);
    if (s.headerSize == 12) {
        putLe(info, std::uint32_t(s.width), 2);
        putLe(info, std::uint32_t(s.height), 2);
        putLe(info, 1, 2);
        putLe(info, std::uint32_t(s.bits), 2);
    } else {
        putLe(info, std::uint32_t(s.width), 4);
        putLe(info, std::uint32_t(s.height), 4);
        putLe(info, 1, 2);
        putLe(info, std::uint32_t(s.bits), 2);
        putLe(info, s.compression, 4);
        putLe(info, std::uint32_t(s.pixels.size()), 4);
        putLe(info, 2835, 4);
        putLe(info, 2835, 4);
        putLe(info, s.coloursUsed, 4);
        putLe(info, 0, 4);
        for (int i = 0; i < 4 && 40 + 4 * (i + 1) <= s.headerSize; ++i)
            putLe(info, s.masks[size_t(i)], 4);
        if (s.masksAfterHeader)
            for (int i = 0; i < 3; ++i)
                putLe(info, s.masks[size_t(i)], 4);
        if (s.headerSize >= 108)
            putLe(info, 0x73524742, 4); // sRGB
        while (info.size() < s.headerSize + (s.masksAfterHeader ? 12 : 0))
            info.append('\0');
    }
    for (std::uint32_t c : s.palette) {
        putLe(info, c & 0xFFFFFF, 3);
        if (s.headerSize != 12)
            info.append(char(c >> 24));
    }
    QByteArray out("BM");
    const auto total = std::uint32_t(14 + info.size() + s.pixels.size());
    putLe(out, total, 4);
    putLe(out, 0, 4);
    putLe(out, std::uint32_t(14 + info.size()), 4);
    return out + info + s.pixels;
}

// Plain stored rows (bottom-up as written: row 0 is the first stored) of `bits` per pixel, each
// pixel's stored value from `value`, every row padded to four bytes.
inline QByteArray packedRows(int width, int rows, int bits,
                             const std::function<std::uint32_t(int x, int storedRow)>& value)
{
    const qsizetype stride = ((qsizetype(width) * bits + 31) / 32) * 4;
    QByteArray out(stride * rows, '\0');
    for (int r = 0; r < rows; ++r) {
        auto* row = reinterpret_cast<unsigned char*>(out.data() + stride * r);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, r);
            if (bits < 8) {
                const int perByte = 8 / bits;
                const int shift = 8 - bits * (x % perByte + 1);
                row[x / perByte] |= (unsigned char)((v & ((1u << bits) - 1)) << shift);
            } else {
                for (int b = 0; b < bits / 8; ++b)
                    row[qsizetype(x) * (bits / 8) + b] = (unsigned char)(v >> (8 * b));
            }
        }
    }
    return out;
}

// A gradient with grain in stored values of `bits`: palette indices below 16 bits, bytes of
// blue, green, red (and alpha) above.
inline std::function<std::uint32_t(int, int)> grainyPicture(int width, int rows, int bits,
                                                            quint32 seed)
{
    auto random = std::make_shared<QRandomGenerator>(seed);
    return [=](int x, int r) -> std::uint32_t {
        const auto grain = [&](int top) {
            return int(random->bounded(quint32(top / 8 + 1))) - top / 16;
        };
        if (bits <= 8) {
            const int top = (1 << bits) - 1;
            return std::uint32_t(
                std::clamp((x + r) * top / std::max(1, width + rows) + grain(top), 0, top));
        }
        if (bits == 16)
            return std::uint32_t(std::clamp(x * 65535 / width + grain(8192), 0, 65535));
        const int red = std::clamp(x * 255 / width + grain(255), 0, 255);
        const int green = std::clamp(r * 255 / std::max(1, rows) + grain(255), 0, 255);
        const int blue = std::clamp((x + r) * 255 / (width + rows) + grain(255), 0, 255);
        const int alpha = std::clamp(64 + x * 191 / width + grain(255), 0, 255);
        return std::uint32_t(blue | green << 8 | red << 16 | (bits == 32 ? alpha << 24 : 0));
    };
}

// A palette of `count` colours, each distinct, with an alpha byte that readers ignore.
inline std::vector<std::uint32_t> rainbowPalette(int count)
{
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < count; ++i) {
        const int top = std::max(1, count - 1);
        palette.push_back(std::uint32_t(0x11000000u | (i * 255 / top) << 16 |
                                        (255 - i * 255 / top) << 8 | ((i * 97) % 256)));
    }
    return palette;
}

} // namespace lmx::test
