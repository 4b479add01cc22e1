#include "MdbAnswerWriter.h"

#include <QtEndian>

#include <cstring>

namespace lmx {
namespace {

// About a pipe's buffer: the program starts on the first rows while the next are read.
constexpr qsizetype kChunk = qsizetype(64) << 10;

} // namespace

using namespace mdbprotocol;

MdbAnswerWriter::MdbAnswerWriter(Sink sink) : m_sink(std::move(sink))
{
    m_buffer.reserve(2 * kChunk);
}

std::uint64_t MdbAnswerWriter::bits(double value)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

void MdbAnswerWriter::begin()
{
    m_buffer.append(kMagic, sizeof kMagic);
}

void MdbAnswerWriter::boolean(bool value)
{
    put(Bool);
    m_buffer.append(char(value ? 1 : 0));
}

void MdbAnswerWriter::tagged64(Tag tag, std::uint64_t value)
{
    put(tag);
    char bytes[8];
    qToLittleEndian(value, bytes);
    m_buffer.append(bytes, 8);
    maybeFlush();
}

void MdbAnswerWriter::put32(std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_buffer.append(bytes, 4);
}

void MdbAnswerWriter::single(float value)
{
    put(Single);
    std::uint32_t b = 0;
    std::memcpy(&b, &value, sizeof b);
    put32(b);
}

void MdbAnswerWriter::text(const QString& value)
{
    put(Text);
    put32(std::uint32_t(value.size()));
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        m_buffer.append(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
    } else {
        for (QChar c : value) {
            char bytes[2];
            qToLittleEndian(c.unicode(), bytes);
            m_buffer.append(bytes, 2);
        }
    }
    maybeFlush();
}

char* MdbAnswerWriter::beginText(qsizetype maxUnits)
{
    put(Text);
    m_textAt = m_buffer.size();
    m_buffer.resize(m_textAt + 4 + 2 * maxUnits);
    return m_buffer.data() + m_textAt + 4;
}

void MdbAnswerWriter::endText(qsizetype units)
{
    qToLittleEndian(std::uint32_t(units), m_buffer.data() + m_textAt);
    m_buffer.resize(m_textAt + 4 + 2 * units);
    maybeFlush();
}

void MdbAnswerWriter::decimal(const QByteArray& ascii)
{
    put(Decimal);
    put32(std::uint32_t(ascii.size()));
    m_buffer.append(ascii);
}

void MdbAnswerWriter::end(std::int64_t count)
{
    put(End);
    integer(count);
}

void MdbAnswerWriter::error(const QString& reason)
{
    put(Error);
    text(reason);
}

void MdbAnswerWriter::maybeFlush()
{
    if (m_buffer.size() >= kChunk)
        flush();
}

bool MdbAnswerWriter::flush()
{
    if (m_ok && !m_buffer.isEmpty())
        m_ok = m_sink(m_buffer.constData(), m_buffer.size());
    m_buffer.resize(0); // keeps its capacity
    return m_ok;
}

} // namespace lmx
