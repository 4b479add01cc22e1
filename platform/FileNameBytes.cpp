#include "platform/FileNameBytes.h"

#include "platform/Cp1251.h"

#include <algorithm>

namespace lmx {
namespace {

constexpr char16_t kRawBase = 0xF700;
constexpr char16_t kRawFirst = 0xF780;
constexpr char16_t kRawLast = 0xF7FF;

bool isRawUnit(char16_t unit)
{
    return unit >= kRawFirst && unit <= kRawLast;
}

bool isContinuation(uchar b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0. The spellings of U+F780..U+F7FF count as not
// well-formed, so that they map byte by byte.
qsizetype sequenceLength(const uchar* p, qsizetype left)
{
    const uchar b = p[0];
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return left >= 2 && isContinuation(p[1]) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return 0;
        if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] > 0x9F))
            return 0;
        if (b == 0xEF && (p[1] == 0x9E || p[1] == 0x9F))
            return 0; // U+F780..U+F7FF
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (left < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

// Appends the character of a well-formed sequence of `length` bytes.
void appendSequence(QString& out, const uchar* p, qsizetype length)
{
    char32_t code = 0;
    switch (length) {
    case 1:
        out.append(QChar(char16_t(p[0])));
        return;
    case 2:
        code = char32_t(p[0] & 0x1F) << 6 | char32_t(p[1] & 0x3F);
        break;
    case 3:
        code = char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | char32_t(p[2] & 0x3F);
        break;
    default:
        code = char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
               char32_t(p[2] & 0x3F) << 6 | char32_t(p[3] & 0x3F);
        break;
    }
    if (QChar::requiresSurrogates(code)) {
        out.append(QChar(QChar::highSurrogate(code)));
        out.append(QChar(QChar::lowSurrogate(code)));
    } else {
        out.append(QChar(char16_t(code)));
    }
}

// The raw bytes of a component, or nothing when it holds non-ASCII text besides them.
bool onlyAsciiAndRaw(QStringView component)
{
    for (QChar c : component)
        if (c.unicode() >= 0x80 && !isRawUnit(c.unicode()))
            return false;
    return true;
}

bool hasPrintableCp1251Reading(QStringView component)
{
    if (!onlyAsciiAndRaw(component))
        return false;
    for (QChar c : component) {
        const char16_t u = c.unicode();
        if (isRawUnit(u) && u - kRawBase == 0x98)
            return false; // no character there
    }
    return true;
}

QString shownComponent(QStringView component)
{
    if (!carriesRawBytes(component))
        return component.toString();
    QString shown;
    shown.reserve(component.size() + 8);
    if (hasPrintableCp1251Reading(component)) {
        for (QChar c : component)
            shown.append(
                isRawUnit(c.unicode()) ? QChar(cp1251::charOf(uchar(c.unicode() - kRawBase))) : c);
        return shown;
    }
    for (QChar c : component) {
        if (isRawUnit(c.unicode()))
            shown.append(QString::asprintf("\\x%02X", unsigned(c.unicode() - kRawBase)));
        else
            shown.append(c);
    }
    return shown;
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// Calls visit(component, the separator after it or a null QChar) for each component of a path,
// while it returns true; false when it stopped.
template <typename Visit> bool forEachComponent(QStringView path, Visit visit)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isSeparator(path[i]))
            continue;
        if (!visit(path.sliced(start, i - start), i < path.size() ? path[i] : QChar()))
            return false;
        start = i + 1;
    }
    return true;
}

} // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype length = sequenceLength(p + i, n - i);
        if (length == 0)
            break;
        i += length;
    }
    // QString::fromUtf8 drops a leading byte order mark: a name may begin with one.
    if (i == n && !bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QString name;
    name.reserve(n);
    i = 0;
    while (i < n) {
        const qsizetype length = sequenceLength(p + i, n - i);
        if (length == 0) {
            name.append(QChar(char16_t(kRawBase + p[i])));
            ++i;
        } else {
            appendSequence(name, p + i, length);
            i += length;
        }
    }
    return name;
}

QByteArray fileNameToBytes(QStringView name)
{
    if (!carriesRawBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size() * 3);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isRawUnit(name[i].unicode()))
            continue;
        if (i > start)
            bytes.append(name.sliced(start, i - start).toUtf8());
        if (i < name.size())
            bytes.append(char(name[i].unicode() - kRawBase));
        start = i + 1;
    }
    return bytes;
}

QUrl localFileUrl(const QString& absolutePath)
{
    if (!carriesRawBytes(absolutePath))
        return QUrl::fromLocalFile(absolutePath);
    return QUrl::fromEncoded("file://" + fileNameToBytes(absolutePath).toPercentEncoding("/"),
                             QUrl::StrictMode);
}

bool carriesRawBytes(QStringView name)
{
    for (QChar c : name)
        if (isRawUnit(c.unicode()))
            return true;
    return false;
}

QString displayedFileName(QStringView name)
{
    if (!carriesRawBytes(name))
        return name.toString();
    QString shown;
    shown.reserve(name.size() + 8);
    forEachComponent(name, [&shown](QStringView component, QChar separator) {
        shown.append(shownComponent(component));
        if (!separator.isNull())
            shown.append(separator);
        return true;
    });
    return shown;
}

QString editedFileName(const QString& stored, const QString& edited)
{
    return carriesRawBytes(stored) && edited == displayedFileName(stored) ? stored : edited;
}

QString cp1251Spelling(QStringView path)
{
    const bool ascii =
        std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x80; });
    QByteArray bytes;
    if (ascii || carriesRawBytes(path) || !cp1251::encodeAppend(path, bytes))
        return {};
    return fileNameFromBytes(bytes);
}

bool readsAsCp1251(QStringView name)
{
    return forEachComponent(name, [](QStringView component, QChar) {
        return !carriesRawBytes(component) || hasPrintableCp1251Reading(component);
    });
}

} // namespace lmx
