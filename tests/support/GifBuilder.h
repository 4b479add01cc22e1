#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lmx::test {

// A GIF file of one frame written byte by byte, its pixels coded by a plain LZW coder, so that
// tests reach the layouts and code streams an encoder at hand would not write.
struct GifSpec
{
    QSize screen;
    QRect frame;                       // empty: the whole screen
    std::vector<std::uint32_t> global; // 0xRRGGBB, padded to a power of two; empty: none
    std::vector<std::uint32_t> local;  // the frame's own table; empty: none
    int transparent = -1;              // the index a control block makes transparent
    bool interlaced = false;
    int minCodeSize = 8;
    bool clearWhenFull = true;         // or keep coding with the full table, as some writers do
    std::vector<std::uint8_t> indices; // the frame's pixels in the order stored
    QByteArray codes;                  // or its code stream as it is
};

inline void putGifTable(QByteArray& out, const std::vector<std::uint32_t>& table, int bitsLess1)
{
    for (int i = 0; i < (2 << bitsLess1); ++i) {
        const std::uint32_t c = i < int(table.size()) ? table[size_t(i)] : 0;
        out.append(char(c >> 16));
        out.append(char(c >> 8));
        out.append(char(c));
    }
}

inline int gifTableBits(size_t size)
{
    int bits = 0;
    while ((2u << bits) < size && bits < 7)
        ++bits;
    return bits;
}

// Codes of any width packed into bytes, least significant bit first, as GIF stores them.
class GifCodePacker
{
public:
    void put(int code, int width)
    {
        m_bits |= std::uint32_t(code) << m_held;
        m_held += width;
        while (m_held >= 8) {
            m_out.append(char(m_bits & 0xFF));
            m_bits >>= 8;
            m_held -= 8;
        }
    }
    QByteArray finished()
    {
        if (m_held > 0)
            m_out.append(char(m_bits & 0xFF));
        m_bits = 0;
        m_held = 0;
        return std::exchange(m_out, {});
    }

private:
    QByteArray m_out;
    std::uint32_t m_bits = 0;
    int m_held = 0;
};

// LZW codes of the indices, LSB first, each as wide as a decoder reading them expects.
inline QByteArray lzwCodes(const std::vector<std::uint8_t>& indices, int minCodeSize,
                           bool clearWhenFull)
{
    const int clear = 1 << minCodeSize, end = clear + 1;
    GifCodePacker packer;
    int width = minCodeSize + 1, next = end + 1;
    auto put = [&](int code) { packer.put(code, width); };
    std::unordered_map<std::uint32_t, int> table;
    auto reset = [&] {
        table.clear();
        width = minCodeSize + 1;
        next = end + 1;
    };
    put(clear);
    if (!indices.empty()) {
        int prefix = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            const std::uint32_t key = std::uint32_t(prefix) << 8 | indices[i];
            const auto found = table.find(key);
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            put(prefix);
            if (next < 4096) {
                table[key] = next++;
                if (next > (1 << width) && width < 12)
                    ++width;
            }
            if (next == 4095 && clearWhenFull) {
                put(clear);
                reset();
            }
            prefix = indices[i];
        }
        put(prefix);
    }
    put(end);
    return packer.finished();
}

inline QByteArray gifFile(const GifSpec& s)
{
    QByteArray out("GIF89a");
    auto u16 = [&out](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    u16(s.screen.width());
    u16(s.screen.height());
    const int globalBits = gifTableBits(s.global.size());
    out.append(char(s.global.empty() ? 0 : 0x80 | 0x70 | globalBits));
    out.append(2, '\0');
    if (!s.global.empty())
        putGifTable(out, s.global, globalBits);
    if (s.transparent >= 0) {
        out.append("\x21\xF9\x04\x01\x00\x00", 6);
        out.append(char(s.transparent));
        out.append('\0');
    }
    const QRect frame = s.frame.isEmpty() ? QRect(QPoint(), s.screen) : s.frame;
    out.append(',');
    u16(frame.left());
    u16(frame.top());
    u16(frame.width());
    u16(frame.height());
    const int localBits = gifTableBits(s.local.size());
    out.append(char((s.local.empty() ? 0 : 0x80 | localBits) | (s.interlaced ? 0x40 : 0)));
    if (!s.local.empty())
        putGifTable(out, s.local, localBits);
    out.append(char(s.minCodeSize));
    const QByteArray codes =
        s.codes.isEmpty() ? lzwCodes(s.indices, s.minCodeSize, s.clearWhenFull) : s.codes;
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, codes.size() - at);
        out.append(char(n));
        out.append(codes.mid(at, n));
    }
    out.append('\0');
    out.append(';');
    return out;
}

// The rows of an interlaced frame in the order they are stored.
inline std::vector<int> interlacedRowOrder(int height)
{
    std::vector<int> rows;
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < height; y += step)
            rows.push_back(y);
    return rows;
}

} // namespace lmx::test
