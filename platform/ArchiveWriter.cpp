#include "platform/ArchiveWriter.h"

#include "platform/Cp1251.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

namespace {

qsizetype prefixSize(qsizetype length)
{
    return length < 0xFF ? 1 : (length < 0xFFFE ? 3 : 7);
}

char* putPrefix(char* p, qsizetype length)
{
    const auto n = static_cast<std::uint32_t>(length);
    if (n < 0xFF) {
        *p++ = static_cast<char>(n);
    } else if (n < 0xFFFE) {
        *p++ = '\xFF';
        *p++ = static_cast<char>(n & 0xFF);
        *p++ = static_cast<char>(n >> 8);
    } else {
        const char b[7] = {'\xFF', '\xFF', '\xFF', static_cast<char>(n & 0xFF),
                           static_cast<char>((n >> 8) & 0xFF), static_cast<char>((n >> 16) & 0xFF),
                           static_cast<char>(n >> 24)};
        std::memcpy(p, b, 7);
        p += 7;
    }
    return p;
}

// Bytes writeString gives text: the single-byte form, or the wide form (0xFF 0xFFFE prefix
// UTF-16LE) when a character has no code.
qsizetype encodedSize(const QString& text, const std::int16_t* codes)
{
    const qsizetype n = text.size();
    const QChar* src = text.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (codes[src[i].unicode()] < 0)
            return 3 + prefixSize(n) + 2 * n;
    return prefixSize(n) + n;
}

char* putString(char* p, const QString& text, const std::int16_t* codes)
{
    const qsizetype n = text.size();
    const QChar* src = text.constData();
    char* body = putPrefix(p, n);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i].unicode();
        const int code = codes[u];
        if (code < 0) {
            // Not single-byte after all: start again in the wide form.
            *p++ = '\xFF';
            *p++ = '\xFE';
            *p++ = '\xFF';
            p = putPrefix(p, n);
            for (qsizetype k = 0; k < n; ++k) {
                const char16_t w = src[k].unicode();
                *p++ = static_cast<char>(w & 0xFF);
                *p++ = static_cast<char>(w >> 8);
            }
            return p;
        }
        body[i] = static_cast<char>(code);
    }
    return body + n;
}

} // namespace

void ArchiveWriter::writeStringArrays(const QList<const QStringList*>& columns)
{
    // Two row-wise passes: exact sizes first, then every string straight into its place.
    const std::int16_t* codes = cp1251::codeTable();
    const qsizetype count = columns.size();
    qsizetype rows = 0;
    for (const QStringList* column : columns)
        rows = std::max(rows, column->size());
    // The texts lie wherever the heap put them: fetch a few rows ahead.
    constexpr qsizetype kAhead = 6;
    auto prefetchRow = [&](qsizetype r) {
        for (qsizetype c = 0; c < count; ++c)
            if (r < columns[c]->size())
                __builtin_prefetch(columns[c]->at(r).constData());
    };
    std::vector<qsizetype> sizes(static_cast<size_t>(count), 0);
    for (qsizetype r = 0; r < rows; ++r) {
        prefetchRow(r + kAhead);
        for (qsizetype c = 0; c < count; ++c)
            if (r < columns[c]->size())
                sizes[c] += encodedSize(columns[c]->at(r), codes);
    }

    std::vector<char*> cursors(static_cast<size_t>(count));
    qsizetype total = 0;
    for (qsizetype c = 0; c < count; ++c)
        total += (columns[c]->size() < 0xFFFF ? 2 : 6) + sizes[c];
    const qsizetype start = m_out.size();
    m_out.resize(start + total);
    char* p = m_out.data() + start;
    for (qsizetype c = 0; c < count; ++c) {
        const auto n = static_cast<std::uint32_t>(columns[c]->size());
        if (n < 0xFFFF) {
            *p++ = static_cast<char>(n & 0xFF);
            *p++ = static_cast<char>(n >> 8);
        } else {
            const char b[6] = {'\xFF', '\xFF', static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                               static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
            std::memcpy(p, b, 6);
            p += 6;
        }
        cursors[c] = p;
        p += sizes[c];
    }
    for (qsizetype r = 0; r < rows; ++r) {
        prefetchRow(r + kAhead);
        for (qsizetype c = 0; c < count; ++c)
            if (r < columns[c]->size())
                cursors[c] = putString(cursors[c], columns[c]->at(r), codes);
    }
}

} // namespace lmx
