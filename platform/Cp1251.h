#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace lmx {

// Windows code page 1251, the code page of the set file and of every ordering rule.
// All 256 codes map to a character (0x98, unassigned, maps to U+0098 as Windows does), so a
// byte string survives a round trip unchanged.
namespace cp1251 {

QString decode(const char* data, qsizetype size);
inline QString decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

// Appends the encoding of text to out; returns false (out unchanged) when a character has no
// code in the code page.
bool encodeAppend(QStringView text, QByteArray& out);
// Characters without a code become '?'.
QByteArray encodeLossy(QStringView text);

bool isRepresentable(QStringView text);
bool isRepresentable(char16_t ch);

// The code of ch, or -1.
int codeOf(char16_t ch);
// The table behind codeOf, for loops over many characters: 65536 entries, -1 for none.
const std::int16_t* codeTable();
char16_t charOf(unsigned char code);

// Ordering key of one UTF-16 unit: the code page value for representable characters, after
// them every other character by code point (surrogates of characters above U+FFFF last).
std::uint32_t orderKey(char16_t ch);

// Case folding within the code page: letters of the code page fold both ways, Cyrillic
// included; characters whose other case lies outside the code page stay as they are.
char16_t toLower(char16_t ch);
char16_t toUpper(char16_t ch);
QString toLower(QStringView text);
QString toUpper(QStringView text);

// Three-way comparisons by the code page order; the case-insensitive form compares the
// lower-case forms (so "a_b" orders before "ab").
int compare(QStringView a, QStringView b);
int compareNoCase(QStringView a, QStringView b);

} // namespace cp1251
} // namespace lmx
