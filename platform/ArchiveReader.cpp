/*
 * Decodes little-endian integers, strings and string arrays by moving one cursor through the
 * caller's buffer. A string or array is built from the smaller reads: its prefix is read, checked
 * against the bytes that remain, and only then is the body taken. A failed check also moves the
 * cursor to the end. The buffer is not copied, so it must outlive the reader.
 */
#include "platform/ArchiveReader.h"

#include "platform/Cp1251.h"

namespace lmx {

bool ArchiveReader::readLe16(std::uint16_t& v)
{
    if (m_failed || m_end - m_pos < 2)
        return fail();
    v = static_cast<std::uint16_t>(m_pos[0] | (m_pos[1] << 8));
    m_pos += 2;
    return true;
}

bool ArchiveReader::readLe32(std::uint32_t& v)
{
    if (m_failed || m_end - m_pos < 4)
        return fail();
    v = std::uint32_t(m_pos[0]) | (std::uint32_t(m_pos[1]) << 8) | (std::uint32_t(m_pos[2]) << 16) |
        (std::uint32_t(m_pos[3]) << 24);
    m_pos += 4;
    return true;
}

bool ArchiveReader::readInt32(std::int32_t& value)
{
    std::uint32_t v = 0;
    if (!readLe32(v))
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// A first byte below 0xFF is the length itself; 0xFF leads to a 16-bit word, and a word of 0xFFFF
// to a 32-bit length. So 05 means 5, and FF 2C 01 means 300.
bool ArchiveReader::readLengthPrefix(std::uint32_t& length, bool& wide)
{
    wide = false;
    if (m_failed || m_pos == m_end)
        return fail();
    const unsigned char first = *m_pos++;
    if (first < 0xFF) {
        length = first;
        return true;
    }
    std::uint16_t word = 0;
    if (!readLe16(word))
        return false;
    if (word == 0xFFFE) {
        // The wide marker comes once, then a length prefix of its own.
        wide = true;
        if (m_pos == m_end)
            return fail();
        const unsigned char b = *m_pos++;
        if (b < 0xFF) {
            length = b;
            return true;
        }
        if (!readLe16(word))
            return false;
        if (word == 0xFFFE)
            return fail();
    }
    if (word < 0xFFFF) {
        length = word;
        return true;
    }
    return readLe32(length);
}

bool ArchiveReader::readString(QString& text)
{
    std::uint32_t length = 0;
    bool wide = false;
    if (!readLengthPrefix(length, wide))
        return false;
    // Doubled in 64 bits: a wide length of 0x80000000 would wrap to 0 in 32 bits and pass the
    // check below.
    const std::uint64_t bytes = wide ? std::uint64_t(length) * 2 : length;
    if (bytes > std::uint64_t(m_end - m_pos))
        return fail();
    if (!wide) {
        text = cp1251::decode(reinterpret_cast<const char*>(m_pos), length);
    } else {
        text.resize(length);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (std::uint32_t i = 0; i < length; ++i)
            out[i] = static_cast<char16_t>(m_pos[2 * i] | (m_pos[2 * i + 1] << 8));
    }
    m_pos += bytes;
    return true;
}

bool ArchiveReader::readCount(std::uint32_t& count)
{
    std::uint16_t word = 0;
    if (!readLe16(word))
        return false;
    // Unlike in a length prefix, 0xFFFE is an ordinary count here.
    if (word < 0xFFFF) {
        count = word;
        return true;
    }
    return readLe32(count);
}

bool ArchiveReader::readStringArray(QStringList& strings)
{
    std::uint32_t count = 0;
    if (!readCount(count))
        return false;
    if (count > std::uint64_t(m_end - m_pos))
        return fail();
    // The old contents go only once the count is plausible; if a string fails later, those read
    // before it stay in the list.
    strings.clear();
    strings.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        QString s;
        if (!readString(s))
            return false;
        strings.append(std::move(s));
    }
    return true;
}

} // namespace lmx
