#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace lmx {

// The bytes a Jet 4 index keeps for one column of a key: a flag byte (0x7F ascending, 0x80
// descending, 0x00/0xFF for NULL) and the value in a form whose plain byte order is the
// column's sort order. Entries of several columns are these parts one after the other.
class JetIndexKey
{
public:
    static QByteArray null(bool ascending);
    // Text in the "General" sort order, legacy version (Access 2000-2007): case-insensitive,
    // trailing blanks ignored, at most 255 characters keyed. Empty when the keyed characters
    // include a UTF-16 surrogate (one of a character outside the basic plane): the sort order
    // gives those no codes.
    static QByteArray text(const QString& value, bool ascending);
    // The same appended to out; false (out left with a partial key) for a surrogate.
    static bool appendText(QByteArray& out, QStringView value, bool ascending);

    static QByteArray byteValue(std::uint8_t value, bool ascending);
    static QByteArray integer(std::int16_t value, bool ascending);
    static QByteArray longInteger(std::int32_t value, bool ascending); // also AutoNumber
    static QByteArray currency(std::int64_t tenThousandths, bool ascending);
    static QByteArray single(float value, bool ascending);
    static QByteArray doubleValue(double value, bool ascending);
    // Days since 30.12.1899 with the time as the fraction, as Jet stores dates.
    static QByteArray dateTime(double days, bool ascending) { return doubleValue(days, ascending); }
    // Yes/No is never NULL.
    static QByteArray yesNo(bool value, bool ascending);
};

} // namespace lmx
