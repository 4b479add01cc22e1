#include "access/JetIndexKey.h"

#include <QFile>

#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace lmx {
namespace {

// The two start bytes are each other's complement; they lie between the single-byte NULL keys 0x00
// and 0xFF.
constexpr char kAscendingStart = 0x7F;
constexpr char kDescendingStart = char(0x80);
constexpr char kEndText = 0x01;
constexpr char kEndExtraText = 0x00;
constexpr int kMaxKeyedCharacters = 255;
constexpr std::uint8_t kExtraPlaceholder = 0x02;
constexpr int kUnprintableStart = 7;
constexpr int kUnprintableStep = 4;
constexpr int kUnprintableFlags = 0x8000;
constexpr char kUnprintableMidfix = 0x06;

// How one character of the sort-order tables contributes to a key.
struct CharCodes
{
    enum class Kind : std::uint8_t {
        Ignored,           // X: no bytes at all
        Simple,            // S: main bytes only
        International,     // I: main bytes and extra bytes
        Unprintable,       // U: bytes in the unprintable section only
        UnprintableExtra,  // P: adds to the last extra byte
        InternationalExtra // Z: main bytes, optional extra bytes, a two-bit flag
    };
    Kind kind = Kind::Ignored;
    std::uint8_t mainLength = 0;
    std::array<char, 4> main{}; // the longest in the tables
    QByteArray extra;
    QByteArray unprintable;
    // Added to the extra byte of the character before it; 0 means the character has none.
    std::uint8_t modifier = 0;
    // Either 0x02 or 0x03 for the InternationalExtra kind; 0 means no flag is recorded.
    std::uint8_t flag = 0;
};

QByteArray hexCodes(const QByteArray& text)
{
    QByteArray digits = text;
    // Example: E02 becomes 0E02 and so two bytes; an empty field stays empty.
    if (digits.size() % 2)
        digits.prepend('0'); // the tables drop a leading zero
    return QByteArray::fromHex(digits);
}

void setMain(CharCodes& c, const QByteArray& codes)
{
    if (codes.size() > qsizetype(c.main.size()))
        qFatal("index code table: main codes longer than %d bytes", int(c.main.size()));
    c.mainLength = std::uint8_t(codes.size());
    std::copy(codes.cbegin(), codes.cend(), c.main.begin());
}

CharCodes parseLine(const QByteArray& line)
{
    CharCodes c;
    if (line.isEmpty())
        return c;
    const char kind = line.at(0);
    const QList<QByteArray> parts = line.mid(1).split(',');
    switch (kind) {
    case 'S':
        c.kind = CharCodes::Kind::Simple;
        setMain(c, hexCodes(parts.value(0)));
        break;
    case 'I':
        c.kind = CharCodes::Kind::International;
        setMain(c, hexCodes(parts.value(0)));
        c.extra = hexCodes(parts.value(1));
        break;
    case 'U':
        c.kind = CharCodes::Kind::Unprintable;
        c.unprintable = hexCodes(parts.value(0));
        break;
    case 'P':
        c.kind = CharCodes::Kind::UnprintableExtra;
        {
            const QByteArray m = hexCodes(parts.value(0));
            c.modifier = m.isEmpty() ? 0 : std::uint8_t(m[0]);
        }
        break;
    case 'Z':
        c.kind = CharCodes::Kind::InternationalExtra;
        setMain(c, hexCodes(parts.value(0)));
        c.extra = hexCodes(parts.value(1));
        c.flag = parts.value(2) == "1" ? 0x02 : 0x03;
        break;
    default:
        break;
    }
    return c;
}

bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Every code unit of the basic plane: the first table holds U+0000..U+00FF, the second the
// rest without the surrogates, which have no line.
const std::vector<CharCodes>& codeTable()
{
    static const std::vector<CharCodes> table = [] {
        // Indexed directly by code unit. Surrogates keep the default entry and would add nothing
        // to a key, which is why encodable() exists.
        std::vector<CharCodes> out(0x10000);
        auto load = [&](const char* name, char32_t first, char32_t last) {
            QFile file(QString::fromLatin1(name));
            // The tables are built-in resources, so a missing or short one ends the program rather
            // than yielding wrong keys.
            if (!file.open(QIODevice::ReadOnly))
                qFatal("index code table %s missing from the build", name);
            const QByteArray all = file.readAll();
            const QList<QByteArray> lines = all.split('\n');
            qsizetype line = 0;
            // The counter is wider than 16 bits because it must pass 0xFFFF for the loop to end.
            for (char32_t c = first; c <= last; ++c) {
                // Skips without advancing the line index, as the tables have no line for
                // surrogates.
                if (isSurrogate(char16_t(c)))
                    continue;
                if (line >= lines.size())
                    qFatal("index code table %s is short", name);
                out[c] = parseLine(lines[line++].trimmed());
            }
        };
        load(":/access/index-codes/index_codes_genleg.txt", 0x0000, 0x00FF);
        load(":/access/index-codes/index_codes_ext_genleg.txt", 0x0100, 0xFFFF);
        return out;
    }();
    return table;
}

// The same table for the characters that have main codes only (or nothing): most of those a
// key holds, written without looking at anything else.
struct SimpleCodes
{
    std::uint32_t main = 0; // the bytes in memory order, written as one word
    std::uint8_t length = 0;
    bool simple = false; // false: the whole table entry is needed (or it is a surrogate)
};

const std::vector<SimpleCodes>& simpleTable()
{
    static const std::vector<SimpleCodes> table = [] {
        const std::vector<CharCodes>& codes = codeTable();
        std::vector<SimpleCodes> out(codes.size());
        for (size_t c = 0; c < codes.size(); ++c) {
            const CharCodes& full = codes[c];
            std::memcpy(&out[c].main, full.main.data(), sizeof(SimpleCodes::main));
            out[c].length = full.mainLength;
            out[c].simple = !isSurrogate(char16_t(c)) && (full.kind == CharCodes::Kind::Simple ||
                                                          full.kind == CharCodes::Kind::Ignored);
        }
        return out;
    }();
    return table;
}

// Inverts all bytes from the given position on, which reverses their sort order; text() uses the
// position to spare the start byte.
void flip(QByteArray& bytes, qsizetype from)
{
    for (qsizetype i = from; i < bytes.size(); ++i)
        bytes[i] = char(~std::uint8_t(bytes[i]));
}

QByteArray withStart(QByteArray value, bool ascending)
{
    value.prepend(ascending ? kAscendingStart : kDescendingStart);
    return value;
}

template <typename T> QByteArray bigEndian(T value)
{
    QByteArray out(sizeof(T), '\0');
    // Unsigned, so that the shifts do not drag the sign bit along.
    auto bits = std::bit_cast<std::make_unsigned_t<T>>(value);
    for (int i = int(sizeof(T)) - 1; i >= 0; --i) {
        out[i] = char(bits & 0xFF);
        bits >>= 8;
    }
    return out;
}

// Two's complement integers: the sign bit flipped makes the byte order the numeric order.
template <typename T> QByteArray signedKey(T value, bool ascending)
{
    QByteArray bytes = bigEndian(value);
    // For 16-bit values, -1 turns from FFFF into 7FFF, 0 into 8000 and 1 into 8001, which sort in
    // that order.
    bytes[0] = char(std::uint8_t(bytes[0]) ^ 0x80);
    if (!ascending)
        flip(bytes, 0);
    return withStart(bytes, ascending);
}

// IEEE numbers: positive ones get the sign bit set, negative ones are inverted whole.
template <typename T, typename Bits> QByteArray floatingKey(T value, bool ascending)
{
    QByteArray bytes = bigEndian(std::bit_cast<Bits>(value));
    const bool negative = std::uint8_t(bytes[0]) & 0x80;
    if (!negative)
        bytes[0] = char(std::uint8_t(bytes[0]) ^ 0x80);
    // Inverts negative numbers when ascending and positive ones when descending. Ascending, -1.0f
    // (BF800000) becomes 407FFFFF and 1.0f (3F800000) becomes BF800000; descending, the two
    // results change places.
    if (negative == ascending)
        flip(bytes, 0);
    return withStart(bytes, ascending);
}

// The extra bytes of a text key, one per keyed character up to the last that has any.
struct ExtraCodes
{
    QByteArray bytes;
    // How many keyed characters the bytes account for; it can differ from the byte count, as one
    // character may have several extra bytes.
    int characters = 0;
    // Set to 1 when a modifier came before any extra byte and got a byte of its own, which the
    // position formula must subtract.
    int unprintablePrefix = 0;
};

} // namespace

QByteArray JetIndexKey::null(bool ascending)
{
    // A single byte without start byte or value: it sorts before all other keys when ascending and
    // after them when descending.
    return QByteArray(1, ascending ? '\0' : char(0xFF));
}

QByteArray JetIndexKey::text(const QString& value, bool ascending)
{
    QByteArray out;
    if (!appendText(out, value, ascending))
        return {};
    return out;
}

bool JetIndexKey::appendText(QByteArray& out, QStringView value, bool ascending)
{
    QStringView str = value.left(kMaxKeyedCharacters);
    while (!str.isEmpty() && str.back() == u' ')
        str.chop(1);
    if (ascending) {
        // Most keys: main codes only, then the two terminators.
        // Held in locals: the writes through `at` could alias anything else.
        const SimpleCodes* const simple = simpleTable().data();
        const qsizetype keyStart = out.size();
        out.resize(keyStart + 1 + str.size() * qsizetype(sizeof(SimpleCodes::main)) + 2);
        char* const start = out.data() + keyStart;
        char* at = start;
        *at++ = kAscendingStart;
        bool allSimple = true;
        for (QChar qc : str) {
            const SimpleCodes c = simple[qc.unicode()];
            if (!c.simple) {
                allSimple = false;
                break;
            }
            std::memcpy(at, &c.main, sizeof(SimpleCodes::main));
            at += c.length;
        }
        if (allSimple) {
            *at++ = kEndText;
            *at++ = kEndExtraText;
            out.resize(keyStart + (at - start));
            return true;
        }
        out.resize(keyStart);
    }
    for (QChar qc : str)
        if (isSurrogate(qc.unicode()))
            return false; // the tables have no codes for them
    const std::vector<CharCodes>& table = codeTable();

    const qsizetype keyStart = out.size();
    // The main codes are written in place; what follows them is rare and appended.
    out.resize(keyStart + 1 + str.size() * qsizetype(sizeof(CharCodes::main)));
    char* const mainStart = out.data() + keyStart;
    char* at = mainStart;
    *at++ = ascending ? kAscendingStart : kDescendingStart;
    const qsizetype valueStart = keyStart + 1;
    ExtraCodes extra;
    bool hasExtra = false;
    QByteArray unprintable;
    QByteArray flags;
    int position = 0; // characters with main bytes so far
    for (QChar qc : str) {
        const CharCodes& c = table[qc.unicode()];
        const int here = position;
        if (c.mainLength != 0) {
            std::memcpy(at, c.main.data(), sizeof(CharCodes::main));
            at += c.mainLength;
            ++position;
        }
        if (c.kind == CharCodes::Kind::Simple || c.kind == CharCodes::Kind::Ignored)
            continue;
        if (!c.extra.isEmpty() || c.modifier != 0) {
            hasExtra = true;
            if (extra.characters < here) {
                extra.bytes.append(QByteArray(here - extra.characters, char(kExtraPlaceholder)));
                extra.characters = here;
            }
            if (!c.extra.isEmpty()) {
                extra.bytes.append(c.extra);
                ++extra.characters;
            } else if (!extra.bytes.isEmpty()) {
                extra.bytes.back() = char(std::uint8_t(extra.bytes.back()) + c.modifier);
            } else {
                extra.bytes.append(char(c.modifier));
                extra.unprintablePrefix = 1;
            }
        }
        if (!c.unprintable.isEmpty()) {
            // The position counts extra bytes, not characters, once there are extra bytes.
            int slot = here;
            if (hasExtra)
                slot =
                    int(extra.bytes.size()) + (here - extra.characters) - extra.unprintablePrefix;
            const int offset = (kUnprintableStart + kUnprintableStep * slot) | kUnprintableFlags;
            unprintable.append(char((offset >> 8) & 0xFF));
            unprintable.append(char(offset & 0xFF));
            unprintable.append(kUnprintableMidfix);
            unprintable.append(c.unprintable);
        }
        if (c.flag != 0)
            flags.append(char(c.flag));
    }
    out.resize(at - mainStart + keyStart);
    out.append(kEndText);

    while (!extra.bytes.isEmpty() && std::uint8_t(extra.bytes.back()) <= kExtraPlaceholder)
        extra.bytes.chop(1);
    if (!extra.bytes.isEmpty() || !unprintable.isEmpty() || !flags.isEmpty()) {
        out.append(extra.bytes);
        if (!flags.isEmpty() || !unprintable.isEmpty()) {
            out.append(kEndText);
            out.append(kEndText);
            if (!flags.isEmpty()) {
                while (!flags.isEmpty() && flags.back() == 0x03)
                    flags.chop(1);
                // Three two-bit flags to a byte under a common 0x80 prefix.
                std::uint8_t current = 0x80;
                int inByte = 0;
                for (char f : std::as_const(flags)) {
                    current |= std::uint8_t(std::uint8_t(f) << ((2 - inByte) * 2));
                    if (++inByte == 3) {
                        out.append(char(current));
                        current = 0x80;
                        inByte = 0;
                    }
                }
                if (inByte > 0)
                    out.append(char(current));
                out.append(QByteArray::fromHex("ff0280ff80"));
                if (!unprintable.isEmpty())
                    out.append(char(0xFF));
            }
            if (!unprintable.isEmpty()) {
                out.append(kEndText);
                out.append(unprintable);
            }
        }
    }
    if (!ascending) {
        out.append(kEndExtraText);
        flip(out, valueStart);
    }
    out.append(kEndExtraText);
    return true;
}

QByteArray JetIndexKey::byteValue(std::uint8_t value, bool ascending)
{
    QByteArray bytes(1, char(value));
    // An unsigned byte already sorts by value, so no sign bit has to be changed.
    if (!ascending)
        flip(bytes, 0);
    return withStart(bytes, ascending);
}

QByteArray JetIndexKey::integer(std::int16_t value, bool ascending)
{
    return signedKey(value, ascending);
}

QByteArray JetIndexKey::longInteger(std::int32_t value, bool ascending)
{
    return signedKey(value, ascending);
}

QByteArray JetIndexKey::currency(std::int64_t tenThousandths, bool ascending)
{
    // The amount is a scaled integer, so it is keyed like the other integers and not like a
    // floating-point number.
    return signedKey(tenThousandths, ascending);
}

QByteArray JetIndexKey::single(float value, bool ascending)
{
    return floatingKey<float, std::uint32_t>(value, ascending);
}

QByteArray JetIndexKey::doubleValue(double value, bool ascending)
{
    return floatingKey<double, std::uint64_t>(value, ascending);
}

QByteArray JetIndexKey::yesNo(bool value, bool ascending)
{
    // Ascending, yes gives 7F 00 and no gives 7F FF; descending, no gives 80 00 and yes gives 80
    // FF.
    const bool low = value == ascending; // yes sorts first when ascending
    return withStart(QByteArray(1, low ? '\0' : char(0xFF)), ascending);
}

} // namespace lmx
