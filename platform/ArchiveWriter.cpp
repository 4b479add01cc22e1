/*
 * Encodes integers, strings and string arrays at the end of a caller's byte array, in the layout
 * ArchiveReader takes apart. Single values are appended one by one, a string first in the
 * single-byte form and again in the wide form if that fails. Several arrays together take a faster
 * route: the output is sized once, then filled through one cursor per column. If a string there
 * does not fit the single-byte form, the output is cut back and the arrays are written one by one.
 */
#include "platform/ArchiveWriter.h"

#include "platform/Cp1251.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace lmx {
namespace {

// Must agree with putPrefix byte for byte, because writeStringArrays lays out its columns from
// these sizes. A length of 254 takes 1 byte, 255 takes 3 and 65534 takes 7: as a 16-bit word,
// 0xFFFE would be read as the wide marker.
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
        const char b[7] = {'\xFF',
                           '\xFF',
                           '\xFF',
                           static_cast<char>(n & 0xFF),
                           static_cast<char>((n >> 8) & 0xFF),
                           static_cast<char>((n >> 16) & 0xFF),
                           static_cast<char>(n >> 24)};
        std::memcpy(p, b, 7);
        p += 7;
    }
    return p;
}

char* putCount(char* p, qsizetype count)
{
    // A count has no wide marker to avoid, so 65534 still fits the two-byte form; 65535 is the
    // first to need six bytes.
    const auto n = static_cast<std::uint32_t>(count);
    if (n < 0xFFFF) {
        *p++ = static_cast<char>(n & 0xFF);
        *p++ = static_cast<char>(n >> 8);
        return p;
    }
    const char b[6] = {'\xFF',
                       '\xFF',
                       static_cast<char>(n & 0xFF),
                       static_cast<char>((n >> 8) & 0xFF),
                       static_cast<char>((n >> 16) & 0xFF),
                       static_cast<char>(n >> 24)};
    std::memcpy(p, b, 6);
    return p + 6;
}

// Encodes the body of a single-byte string; false at the first character without a code.
bool putSingleByte(char* dst, const QChar* src, qsizetype n, const std::int16_t* codes)
{
    qsizetype i = 0;
    // Four ASCII characters at a time: the common case of file names and Latin text.
    for (; i + 4 <= n; i += 4) {
        std::uint64_t chunk;
        std::memcpy(&chunk, src + i, 8);
        // The mask covers bits 7 to 15 of each UTF-16 unit, so one unit of 0x80 or more stops the
        // fast loop. The index stays at the start of that group, and the table loop below encodes
        // it and all that follows.
        if (chunk & 0xFF80FF80FF80FF80ull)
            break;
        dst[i] = static_cast<char>(chunk);
        dst[i + 1] = static_cast<char>(chunk >> 16);
        dst[i + 2] = static_cast<char>(chunk >> 32);
        dst[i + 3] = static_cast<char>(chunk >> 48);
    }
    for (; i < n; ++i) {
        // The table is indexed by the whole UTF-16 unit, so it needs an entry for every value up
        // to 0xFFFF; a negative entry means no code.
        const int code = codes[src[i].unicode()];
        if (code < 0)
            return false;
        dst[i] = static_cast<char>(code);
    }
    return true;
}

void appendLe16(QByteArray& out, std::uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.append(b, 2);
}

} // namespace

void ArchiveWriter::writeInt32(std::int32_t value)
{
    // Shifted as unsigned, so a negative value goes out as its two's complement bytes: -2 becomes
    // FE FF FF FF.
    const auto v = static_cast<std::uint32_t>(value);
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    m_out.append(b, 4);
}

void ArchiveWriter::writeLengthPrefix(std::uint32_t length)
{
    char b[7];
    m_out.append(b, putPrefix(b, length) - b);
}

void ArchiveWriter::writeString(const QString& text)
{
    const auto length = static_cast<std::uint32_t>(text.size());
    const qsizetype prefixAt = m_out.size();
    writeLengthPrefix(length);
    if (cp1251::encodeAppend(text, m_out))
        return;
    // Drops the narrow prefix along with anything encoded after it, so the wide form starts where
    // the string began. Its length counts UTF-16 units, not bytes: three units give FF FE FF 03
    // and then six bytes.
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
    char b[6];
    m_out.append(b, putCount(b, count) - b);
}

void ArchiveWriter::writeStringArray(const QStringList& strings)
{
    writeCount(static_cast<std::uint32_t>(strings.size()));
    for (const QString& s : strings)
        writeString(s);
}

void ArchiveWriter::writeStringArrays(const QList<const QStringList*>& columns)
{
    // Every column goes to its own place in the output, filled a row at a time (the strings
    // of one record lie together on the heap, those of one column do not). The sizes come
    // from the lengths alone, assuming the single-byte form; a string that needs the wide
    // form sends the whole write to the exact path.
    const std::int16_t* codes = cp1251::codeTable();
    const qsizetype count = columns.size();
    qsizetype rows = 0;
    qsizetype total = 0;
    std::vector<qsizetype> sizes(static_cast<size_t>(count), 0);
    for (qsizetype c = 0; c < count; ++c) {
        const QStringList& column = *columns[c];
        rows = std::max(rows, column.size());
        for (const QString& text : column)
            sizes[c] += prefixSize(text.size()) + text.size();
        // The 2 or 6 must match what putCount writes. A column of "ab" and "c" has 2 + 3 = 5 bytes
        // of strings and adds 7 to the total.
        total += (column.size() < 0xFFFF ? 2 : 6) + sizes[c];
    }
    const qsizetype start = m_out.size();
    m_out.resize(start + total);
    std::vector<char*> cursors(static_cast<size_t>(count));
    // Taken after the resize, which may move the buffer; the cursors stay valid because nothing
    // changes its size while the rows are filled.
    char* p = m_out.data() + start;
    for (qsizetype c = 0; c < count; ++c) {
        p = putCount(p, columns[c]->size());
        cursors[c] = p;
        p += sizes[c];
    }
    constexpr qsizetype kAhead = 16; // rows whose texts are fetched ahead
    for (qsizetype r = 0; r < rows; ++r) {
        for (qsizetype c = 0; c < count; ++c) {
            const QStringList& column = *columns[c];
            if (r + kAhead < column.size())
                __builtin_prefetch(column.at(r + kAhead).constData());
            // Columns may differ in length; a shorter one is already complete here.
            if (r >= column.size())
                continue;
            const QString& text = column.at(r);
            char* body = putPrefix(cursors[c], text.size());
            if (!putSingleByte(body, text.constData(), text.size(), codes)) {
                // One wide string changes its column's size and shifts every later column, so all
                // of them are dropped and written again, while the output before start is kept.
                m_out.truncate(start);
                writeStringArraysExact(columns);
                return;
            }
            cursors[c] = body + text.size();
        }
    }
}

void ArchiveWriter::writeStringArraysExact(const QList<const QStringList*>& columns)
{
    for (const QStringList* column : columns)
        writeStringArray(*column);
}

} // namespace lmx
