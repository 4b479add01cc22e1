#include "platform/Cp1251.h"

#include <QChar>

#include <array>
#include <memory>

namespace lmx::cp1251 {
namespace {

// Indexed by code minus 0x80: code 0xC0 reads entry 0x40, U+0410. The entries must stay distinct
// and at or above 0x80, because the reverse table is filled from them and a repeat would lose one
// code on the way back.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

// Per-unit tables for the whole BMP, built once: the comparisons of a 30000-record sort
// cannot afford a search per character.
struct Tables
{
    std::array<std::int16_t, 0x10000> code{};
    std::array<std::uint32_t, 0x10000> key{};
    std::array<char16_t, 0x10000> lower{};
    std::array<char16_t, 0x10000> upper{};

    Tables()
    {
        // -1 marks a unit without a code; zero could not, being the code of U+0000. This table
        // must be complete before the loops below, which ask it what is representable.
        code.fill(-1);
        for (int c = 0; c < 0x80; ++c)
            code[c] = static_cast<std::int16_t>(c);
        for (int c = 0; c < 0x80; ++c)
            code[kHighHalf[c]] = static_cast<std::int16_t>(0x80 + c);
        for (std::uint32_t u = 0; u < 0x10000; ++u) {
            // Representable units get keys 0 to 255 and the rest start at 256. The highest
            // ordinary key is 256 + 0xFFFF = 0x100FF, so high surrogates begin right after it at
            // 0x10100. No two units share a key.
            if (code[u] >= 0)
                key[u] = static_cast<std::uint32_t>(code[u]);
            else if (u >= 0xD800 && u < 0xDC00) // high surrogate: a character above the BMP
                key[u] = 0x10000 + 256 + (u - 0xD800);
            else
                key[u] = 256 + u;
            lower[u] = static_cast<char16_t>(u);
            upper[u] = static_cast<char16_t>(u);
        }
        for (std::uint32_t u = 0; u < 0x10000; ++u) {
            // Units outside the code page keep the identity mapping set above.
            if (code[u] < 0)
                continue;
            const auto lo = static_cast<char16_t>(QChar::toLower(static_cast<char32_t>(u)));
            const auto up = static_cast<char16_t>(QChar::toUpper(static_cast<char32_t>(u)));
            // A fold is taken only if its result has a code. U+00B5, for one, has the upper case
            // U+039C, which is not in the table, so it stays as it is.
            if (code[lo] >= 0)
                lower[u] = lo;
            if (code[up] >= 0)
                upper[u] = up;
        }
    }
};

// Built on first use; initialisation of a local static is thread-safe, and the tables are only
// read afterwards. They take 640 KiB, hence the heap.
const Tables& tables()
{
    static const std::unique_ptr<Tables> t = std::make_unique<Tables>();
    return *t;
}

} // namespace

char16_t charOf(unsigned char code)
{
    return code < 0x80 ? char16_t(code) : kHighHalf[code - 0x80];
}

const std::int16_t* codeTable()
{
    return tables().code.data();
}

int codeOf(char16_t ch)
{
    return tables().code[ch];
}

bool isRepresentable(char16_t ch)
{
    return tables().code[ch] >= 0;
}

// Surrogates have no code, so a character above U+FFFF makes this false. Empty text is
// representable.
bool isRepresentable(QStringView text)
{
    const auto& t = tables();
    for (QChar c : text)
        if (t.code[c.unicode()] < 0)
            return false;
    return true;
}

QString decode(const char* data, qsizetype size)
{
    // All 256 codes in one compile-time table, so the loop below needs no branch for the lower
    // half.
    static constexpr auto kAll = [] {
        std::array<char16_t, 256> t{};
        for (int c = 0; c < 0x80; ++c)
            t[c] = char16_t(c);
        for (int c = 0; c < 0x80; ++c)
            t[0x80 + c] = kHighHalf[c];
        return t;
    }();
    if (size == 0)
        return QString();
    // Plain char may be signed, and codes from 0x80 up would then give negative indexes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    QString result(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = kAll[bytes[i]];
    return result;
}

bool encodeAppend(QStringView text, QByteArray& out)
{
    const auto& t = tables();
    const qsizetype start = out.size();
    // Remembered so that a failure halfway can cut off what was already written; out grows once,
    // by one byte per unit.
    out.resize(start + text.size());
    char* dst = out.data() + start;
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = src[i];
        if (u < 0x80) {
            dst[i] = static_cast<char>(u);
            continue;
        }
        const int c = t.code[u];
        if (c < 0) {
            out.resize(start);
            return false;
        }
        dst[i] = static_cast<char>(c);
    }
    return true;
}

// Works per UTF-16 unit, so a character above U+FFFF leaves two question marks.
QByteArray encodeLossy(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const int code = codeOf(c.unicode());
        out.append(code < 0 ? '?' : static_cast<char>(code));
    }
    return out;
}

std::uint32_t orderKey(char16_t ch)
{
    return tables().key[ch];
}

char16_t toLower(char16_t ch)
{
    return tables().lower[ch];
}

char16_t toUpper(char16_t ch)
{
    return tables().upper[ch];
}

namespace {

QString mapThrough(const std::array<char16_t, 0x10000>& table, QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = table[text[i].unicode()];
    return result;
}

} // namespace

QString toLower(QStringView text)
{
    return mapThrough(tables().lower, text);
}

QString toUpper(QStringView text)
{
    return mapThrough(tables().upper, text);
}

namespace {

// The case-insensitive order is the same walk over characters first mapped to lower case.
template <typename Project> int compareBy(QStringView a, QStringView b, Project project)
{
    const auto& key = tables().key;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = project(a[i].unicode());
        const char16_t y = project(b[i].unicode());
        if (x == y)
            continue;
        const std::uint32_t kx = key[x], ky = key[y];
        if (kx != ky)
            return kx < ky ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

int compare(QStringView a, QStringView b)
{
    return compareBy(a, b, [](char16_t ch) { return ch; });
}

int compareNoCase(QStringView a, QStringView b)
{
    const auto& lower = tables().lower;
    return compareBy(a, b, [&lower](char16_t ch) { return lower[ch]; });
}

} // namespace lmx::cp1251
