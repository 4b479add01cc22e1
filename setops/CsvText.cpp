#include "setops/CsvText.h"

#include "platform/Cp1251.h"
#include "setops/Utf8Blocks.h"

#include <QStringDecoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace lmx::csv {

std::optional<Separator> separatorFromName(QStringView name)
{
    if (name == u",")
        return Separator::Comma;
    if (name == u";")
        return Separator::Semicolon;
    if (name == u"tab" || name == u"\t")
        return Separator::Tab;
    return std::nullopt;
}

QString separatorName(Separator separator)
{
    return separator == Separator::Tab ? QStringLiteral("tab")
                                       : QString(QChar(char16_t(separator)));
}

namespace {

bool needsQuotes(QStringView field, char16_t sep)
{
    for (const QChar c : field)
        if (c == sep || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

} // namespace

void appendField(QString& out, QStringView field, Separator separator)
{
    if (!needsQuotes(field, char16_t(separator))) {
        out.append(field);
        return;
    }
    out.append(u'"');
    qsizetype from = 0;
    // Each pass copies up to and including a quote, then adds a second one. The field a"b is
    // written as "a""b".
    for (qsizetype quote = field.indexOf(u'"'); quote >= 0; quote = field.indexOf(u'"', from)) {
        out.append(field.sliced(from, quote + 1 - from));
        out.append(u'"');
        from = quote + 1;
    }
    out.append(field.sliced(from));
    out.append(u'"');
}

namespace {

// UTF-8 written straight into the file's bytes, without a whole text in between and without
// the encoder's cost per call, which is more than a field's own encoding.
class Utf8Writer
{
public:
    explicit Utf8Writer(qsizetype expected) { m_bytes.resize(expected); }

    void appendAscii(char c)
    {
        room(1);
        m_bytes.data()[m_size++] = c;
    }

    void appendField(QStringView field, Separator separator)
    {
        // The worst case: three bytes a unit (two for a doubled quote) and the quotes; and the
        // 16 bytes a block of characters stores at once.
        room(3 * field.size() + 2 + 16);
        char* const start = m_bytes.data() + m_size;
        char* out = start;
        qsizetype at = encode<false>(field, 0, out, separator);
        if (at == field.size()) {
            m_size = out - m_bytes.data();
            return;
        }
        if (at >= 0) {
            // Up to the character that needs quotes the field is the same inside them: only
            // the opening quote goes before it.
            std::memmove(start + 1, start, size_t(out - start));
            *start = '"';
            ++out;
            at = encode<true>(field, at, out, separator);
            if (at == field.size()) {
                *out++ = '"';
                m_size = out - m_bytes.data();
                return;
            }
        }
        // What Qt's encoder writes for a lone surrogate: the bytes of the quoted text
        // encoded by Qt, as a whole text would have them.
        QString text;
        csv::appendField(text, field, separator);
        const QByteArray bytes = text.toUtf8();
        room(bytes.size());
        std::memcpy(m_bytes.data() + m_size, bytes.constData(), size_t(bytes.size()));
        m_size += bytes.size();
    }

    QByteArray take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    void room(qsizetype more)
    {
        if (m_size + more > m_bytes.size())
            m_bytes.resize(std::max(2 * m_bytes.size(), m_size + more));
    }

    // Appends the UTF-8 of the field from character `from` at `out`, its quotes doubled when
    // `Quoted`, and gives the field's size once done; or where a character that needs quotes
    // stands (not `Quoted`), or -1 at a lone surrogate. Room was made.
    template <bool Quoted>
    qsizetype encode(QStringView field, qsizetype from, char*& out, Separator separator) const
    {
        const char16_t sep = char16_t(separator);
        const Utf8BlockMode mode{sep, Quoted};
        const char16_t* units = field.utf16();
        const qsizetype count = field.size();
        qsizetype retryBlocksAt = from;
        for (qsizetype k = from; k < count; ++k) {
            if (k >= retryBlocksAt) {
                k += m_blocks(units + k, count - k, out, mode);
                if (k == count)
                    break;
                retryBlocksAt = k + 8; // this block is one for the loop below
            }
            const char16_t c = units[k];
            if (c < 0x80) {
                if (c == u'"') {
                    if (!Quoted)
                        return k;
                    *out++ = '"';
                } else if (!Quoted && (c == sep || c == u'\r' || c == u'\n')) {
                    return k;
                }
                *out++ = char(c);
            } else if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            } else if (!QChar::isSurrogate(c)) {
                *out++ = char(0xE0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && k + 1 < count &&
                       QChar::isLowSurrogate(units[k + 1])) {
                const char32_t u = QChar::surrogateToUcs4(c, units[k + 1]);
                *out++ = char(0xF0 | (u >> 18));
                *out++ = char(0x80 | ((u >> 12) & 0x3F));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
                ++k;
            } else {
                return -1;
            }
        }
        return count;
    }

    QByteArray m_bytes;
    qsizetype m_size = 0;
    const Utf8BlockEncoder m_blocks = utf8BlockEncoder();
};

} // namespace

QByteArray write(const QStringList& header, const CRecordTable& set, Separator separator)
{
    // Room for the fields as two bytes a character (Cyrillic), their separators and line
    // ends; more is added if the text needs it.
    qsizetype units = 3;
    for (const QString& name : header)
        units += name.size() + 1;
    for (int f = 0; f < kFieldCount; ++f)
        for (const QString& value : set.column(f))
            units += value.size() + 1;
    Utf8Writer out(2 * (units + set.recordCount() + 1));
    for (const char b : QByteArrayView("\xEF\xBB\xBF"))
        out.appendAscii(b); // the BOM
    const char sep = char(separator);
    for (qsizetype c = 0; c < header.size(); ++c) {
        if (c > 0)
            out.appendAscii(sep);
        out.appendField(header.at(c), separator);
    }
    out.appendAscii('\r');
    out.appendAscii('\n');
    const qsizetype count = set.recordCount();
    std::array<const QStringList*, kFieldCount> columns;
    for (int f = 0; f < kFieldCount; ++f)
        columns[size_t(f)] = &set.column(f);
    for (qsizetype i = 0; i < count; ++i) {
        for (int f = 0; f < kFieldCount; ++f) {
            if (f > 0)
                out.appendAscii(sep);
            out.appendField(columns[size_t(f)]->at(i), separator);
        }
        out.appendAscii('\r');
        out.appendAscii('\n');
    }
    return out.take();
}

qsizetype byteOrderMarkLength(QByteArrayView bytes)
{
    constexpr QByteArrayView mark("\xEF\xBB\xBF");
    if (!bytes.startsWith(mark))
        return 0;
    return bytes.sliced(mark.size()).startsWith(mark) ? 2 * mark.size() : mark.size();
}

Separator detectSeparator(QByteArrayView bytes)
{
    constexpr std::array<Separator, 3> candidates{Separator::Comma, Separator::Semicolon,
                                                  Separator::Tab};
    std::array<int, 3> counts{};
    bool quoted = false;
    bool inRow = false;
    for (const char c : bytes) {
        if (c == '"') {
            quoted = !quoted;
            inRow = true;
            continue;
        }
        if (quoted)
            continue;
        if (c == '\r' || c == '\n') {
            if (inRow)
                break;
            continue; // leading empty lines carry no row
        }
        inRow = true;
        for (size_t k = 0; k < candidates.size(); ++k)
            if (c == char(candidates[k]))
                ++counts[k];
    }
    size_t best = 0;
    for (size_t k = 1; k < candidates.size(); ++k)
        if (counts[k] > counts[best])
            best = k;
    return candidates[best];
}

namespace {

const std::array<char16_t, 256>& cp1251Chars()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[size_t(c)] = cp1251::charOf(static_cast<unsigned char>(c));
        return t;
    }();
    return table;
}

// A mark kept inside the text is a character of it: only the file's own was taken off.
constexpr auto kUtf8Flags =
    QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The first byte from p that is a, b or c, or end; `high` gets the bits of the bytes before it,
// so that a span of ASCII is known without looking at it again. Sixteen bytes at a time, as
// most cells are longer than a few bytes.
const unsigned char* findStop(const unsigned char* p, const unsigned char* end, char a, char b,
                              char c, unsigned& high)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i vc = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc));
        const unsigned stops = unsigned(_mm_movemask_epi8(hits));
        const unsigned highs = unsigned(_mm_movemask_epi8(v));
        if (stops != 0) {
            const int n = std::countr_zero(stops);
            high |= highs & ((1u << n) - 1);
            return p + n;
        }
        high |= highs;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == a || *p == b || *p == c)
            return p;
        high |= *p & 0x80u;
    }
    return end;
}

// Well-formed UTF-8 into UTF-16, the common case, without the decoder's cost per call (more
// than a cell's own decoding). Nullptr at the first sequence that is not well-formed.
char16_t* decodeWellFormedUtf8(const unsigned char* p, const unsigned char* end, char16_t* out)
{
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *out++ = b;
            ++p;
        } else if (b >= 0xC2 && b < 0xE0 && end - p >= 2 && isContinuation(p[1])) {
            *out++ = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (b >= 0xE0 && b < 0xF0 && end - p >= 3 && isContinuation(p[1]) &&
                   isContinuation(p[2]) && !(b == 0xE0 && p[1] < 0xA0) &&
                   !(b == 0xED && p[1] >= 0xA0)) { // neither overlong nor a surrogate
            *out++ = char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (b >= 0xF0 && b < 0xF5 && end - p >= 4 && isContinuation(p[1]) &&
                   isContinuation(p[2]) && isContinuation(p[3]) && !(b == 0xF0 && p[1] < 0x90) &&
                   !(b == 0xF4 && p[1] >= 0x90)) { // neither overlong nor above U+10FFFF
            const char32_t c = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                               (char32_t(p[2] & 0x3F) << 6) | char32_t(p[3] & 0x3F);
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
            p += 4;
        } else {
            return nullptr;
        }
    }
    return out;
}

} // namespace

CellReader::CellReader(QByteArrayView bytes, Encoding encoding, Separator separator)
    : m_p(reinterpret_cast<const unsigned char*>(bytes.data())), m_end(m_p + bytes.size()),
      m_encoding(encoding), m_separator(char(separator)), m_utf8(QStringDecoder::Utf8, kUtf8Flags)
{
    reserve(256);
}

QString CellReader::error() const
{
    return failed() ? QStringLiteral("кавычка не закрыта") : QString();
}

void CellReader::reserve(qsizetype more)
{
    if (m_size + more <= m_capacity)
        return;
    const qsizetype capacity = std::max(m_capacity * 2, m_size + more);
    auto grown = std::make_unique_for_overwrite<char16_t[]>(size_t(capacity));
    std::copy_n(m_buffer.get(), m_size, grown.get());
    m_buffer = std::move(grown);
    m_capacity = capacity;
}

// Appends the text of bytes that hold none of the bytes that end a run. Pieces split at ASCII
// bytes decode as the whole would: no sequence holds one.
void CellReader::decodeAppend(const unsigned char* from, const unsigned char* to, bool ascii)
{
    const qsizetype length = to - from;
    reserve(length); // no byte gives more than one UTF-16 unit
    char16_t* out = m_buffer.get() + m_size;
    if (ascii) {
        for (qsizetype k = 0; k < length; ++k)
            out[k] = from[k];
        m_size += length;
    } else if (m_encoding == Encoding::Cp1251) {
        const auto& chars = cp1251Chars();
        for (qsizetype k = 0; k < length; ++k)
            out[k] = chars[from[k]];
        m_size += length;
    } else if (char16_t* decoded = decodeWellFormedUtf8(from, to, out)) {
        m_size = decoded - m_buffer.get();
    } else {
        // The decoder's replacement characters and its error, which the reading must show.
        reserve(m_utf8.requiredSpace(length));
        QChar* end = m_utf8.appendToBuffer(reinterpret_cast<QChar*>(m_buffer.get() + m_size),
                                           QByteArrayView(from, length));
        m_size = reinterpret_cast<char16_t*>(end) - m_buffer.get();
    }
}

bool CellReader::nextRow()
{
    if (failed())
        return false;
    if (m_inRow) {
        while (nextCell()) {
        }
        if (failed())
            return false;
    }
    // An empty line is no row.
    while (m_p < m_end && (*m_p == '\n' || *m_p == '\r')) {
        if (*m_p == '\r' && m_p + 1 < m_end && m_p[1] == '\n')
            ++m_p;
        ++m_p;
        ++m_line;
    }
    if (m_p == m_end)
        return false;
    m_rowLine = m_line;
    m_inRow = true;
    return true;
}

bool CellReader::nextCell()
{
    m_size = 0;
    if (!m_inRow || failed())
        return false;
    if (m_p < m_end && *m_p == '"') {
        const int quoteLine = m_line;
        ++m_p;
        for (;;) {
            // To the closing quote; line breaks inside are text and count as lines.
            unsigned high = 0;
            const unsigned char* stop = findStop(m_p, m_end, '"', '\r', '\n', high);
            decodeAppend(m_p, stop, high == 0);
            m_p = stop;
            if (m_p < m_end && *m_p != '"') {
                if (*m_p == '\n' || !(m_p + 1 < m_end && m_p[1] == '\n'))
                    ++m_line;
                reserve(1);
                m_buffer[m_size++] = char16_t(*m_p++);
                continue;
            }
            if (m_p == m_end) {
                m_errorLine = quoteLine;
                m_size = 0;
                return false;
            }
            ++m_p; // the quote
            if (m_p < m_end && *m_p == '"') {
                reserve(1);
                m_buffer[m_size++] = u'"';
                ++m_p;
                continue;
            }
            break;
        }
    }
    // Unquoted text, or what follows a closing quote, runs to the separator or the line end.
    unsigned high = 0;
    const unsigned char* stop = findStop(m_p, m_end, m_separator, '\r', '\n', high);
    decodeAppend(m_p, stop, high == 0);
    m_p = stop;
    if (m_p < m_end && *m_p != '\r' && *m_p != '\n') {
        ++m_p; // the separator
        return true;
    }
    if (m_p < m_end) {
        if (*m_p == '\r' && m_p + 1 < m_end && m_p[1] == '\n')
            ++m_p;
        ++m_p;
        ++m_line;
    }
    m_inRow = false; // this was the row's last cell
    return true;
}

bool CellReader::allUtf8()
{
    if (m_encoding != Encoding::Utf8)
        return false;
    QStringDecoder check(QStringDecoder::Utf8, kUtf8Flags);
    constexpr qsizetype kChunk = 64 * 1024;
    const auto* p = reinterpret_cast<const char*>(m_p);
    const auto* end = reinterpret_cast<const char*>(m_end);
    while (p < end && !check.hasError()) {
        // Pieces end before an ASCII byte, so that no sequence is split between two.
        const char* to = p + std::min<qsizetype>(kChunk, end - p);
        while (to < end && static_cast<unsigned char>(*to) >= 0x80)
            ++to;
        m_size = 0;
        reserve(check.requiredSpace(to - p));
        check.appendToBuffer(reinterpret_cast<QChar*>(m_buffer.get()), QByteArrayView(p, to - p));
        p = to;
    }
    m_size = 0;
    return !check.hasError() && !m_utf8.hasError();
}

} // namespace lmx::csv
