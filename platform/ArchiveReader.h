#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace lmx {

// Reads the archive primitives from a byte buffer. Every length and count is checked against
// the bytes that remain before anything is allocated; the first malformation sets failed()
// and every later read fails too, so a caller may check once at the end.
class ArchiveReader
{
public:
    ArchiveReader(const char* data, qsizetype size)
        : m_pos(reinterpret_cast<const unsigned char*>(data)), m_end(m_pos + size)
    {}
    explicit ArchiveReader(const QByteArray& bytes) : ArchiveReader(bytes.constData(), bytes.size())
    {}

    bool readInt32(std::int32_t& value);
    // Accepts the single-byte form and the framework's wide form (0xFF, 0xFFFE, length in
    // UTF-16 units, UTF-16LE text).
    bool readString(QString& text);
    bool readCount(std::uint32_t& count);
    // A count prefix, then the strings. A count larger than the remaining bytes could hold
    // (one byte per empty string) fails before allocating.
    bool readStringArray(QStringList& strings);

    bool failed() const { return m_failed; }
    qsizetype remaining() const { return m_end - m_pos; }
    bool atEnd() const { return m_pos == m_end; }

private:
    bool fail()
    {
        m_failed = true;
        m_pos = m_end;
        return false;
    }
    bool readLe16(std::uint16_t& v);
    bool readLe32(std::uint32_t& v);
    bool readLengthPrefix(std::uint32_t& length, bool& wide);

    const unsigned char* m_pos;
    const unsigned char* m_end;
    bool m_failed = false;
};

} // namespace lmx
