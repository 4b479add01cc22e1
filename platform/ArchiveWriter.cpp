#include "platform/ArchiveWriter.h"

#include "platform/Cp1251.h"

namespace lmx {
namespace {

void appendLe16(QByteArray& out, std::uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.append(b, 2);
}

void appendLe32(QByteArray& out, std::uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.append(b, 4);
}

} // namespace

void ArchiveWriter::writeInt32(std::int32_t value)
{
    appendLe32(m_out, static_cast<std::uint32_t>(value));
}

void ArchiveWriter::writeLengthPrefix(std::uint32_t length)
{
    if (length < 0xFF) {
        m_out.append(static_cast<char>(length));
    } else if (length < 0xFFFE) {
        m_out.append('\xFF');
        appendLe16(m_out, static_cast<std::uint16_t>(length));
    } else {
        m_out.append('\xFF');
        appendLe16(m_out, 0xFFFF);
        appendLe32(m_out, length);
    }
}

void ArchiveWriter::writeString(const QString& text)
{
    const auto length = static_cast<std::uint32_t>(text.size());
    const qsizetype prefixAt = m_out.size();
    writeLengthPrefix(length);
    if (cp1251::encodeAppend(text, m_out))
        return;
    m_out.truncate(prefixAt);
    m_out.append('\xFF');
    appendLe16(m_out, 0xFFFE);
    writeLengthPrefix(length);
    const qsizetype at = m_out.size();
    m_out.resize(at + 2 * text.size());
    char* dst = m_out.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        dst[2 * i] = static_cast<char>(u & 0xFF);
        dst[2 * i + 1] = static_cast<char>(u >> 8);
    }
}

void ArchiveWriter::writeCount(std::uint32_t count)
{
    if (count < 0xFFFF) {
        appendLe16(m_out, static_cast<std::uint16_t>(count));
    } else {
        appendLe16(m_out, 0xFFFF);
        appendLe32(m_out, count);
    }
}

void ArchiveWriter::writeStringArray(const QStringList& strings)
{
    writeCount(static_cast<std::uint32_t>(strings.size()));
    for (const QString& s : strings)
        writeString(s);
}

} // namespace lmx
