#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace lmx {

// Bounds-checked little/big-endian reads over untrusted bytes (pictures, databases): out of
// range gives `ok = false` and 0, never a read past the data. `ok` is only ever cleared, so a
// run of reads can be checked once at its end.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView data, bool bigEndian = false)
        : m_data(data), m_bigEndian(bigEndian)
    {}

    qsizetype size() const { return m_data.size(); }
    bool has(qsizetype pos, qsizetype count) const
    {
        return pos >= 0 && count >= 0 && pos <= m_data.size() && count <= m_data.size() - pos;
    }
    void setBigEndian(bool bigEndian) { m_bigEndian = bigEndian; }

    std::uint8_t u8(qsizetype pos, bool& ok) const
    {
        if (!has(pos, 1)) {
            ok = false;
            return 0;
        }
        return std::uint8_t(m_data[pos]);
    }
    std::uint16_t u16(qsizetype pos, bool& ok) const
    {
        if (!has(pos, 2)) {
            ok = false;
            return 0;
        }
        const auto a = std::uint16_t(std::uint8_t(m_data[pos]));
        const auto b = std::uint16_t(std::uint8_t(m_data[pos + 1]));
        return m_bigEndian ? std::uint16_t(a << 8 | b) : std::uint16_t(b << 8 | a);
    }
    std::uint32_t u32(qsizetype pos, bool& ok) const
    {
        if (!has(pos, 4)) {
            ok = false;
            return 0;
        }
        const std::uint32_t lo = u16(pos, ok);
        const std::uint32_t hi = u16(pos + 2, ok);
        return m_bigEndian ? (lo << 16 | hi) : (hi << 16 | lo);
    }
    std::uint64_t u64(qsizetype pos, bool& ok) const
    {
        if (!has(pos, 8)) {
            ok = false;
            return 0;
        }
        const std::uint64_t lo = u32(pos, ok);
        const std::uint64_t hi = u32(pos + 4, ok);
        return m_bigEndian ? (lo << 32 | hi) : (hi << 32 | lo);
    }

private:
    QByteArrayView m_data;
    bool m_bigEndian;
};

} // namespace lmx
