#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace lmx {

// A field read as a number: blanks trimmed at both ends; the leading decimal number (optional
// sign, digits, an optional point with digits, an optional exponent) is the value and the rest
// is ignored; anything else, the empty text included, reads 0. "3,5" reads 3, "0x10" reads 0,
// "inf" and "nan" read 0, "1e999" reads infinity.
double readNumber(QStringView text);

// A field read as a date and time, as seconds on one continuous scale (day number * 86400 +
// seconds of the day), or nothing when the text is no date. One reader serves a whole
// operation: it takes what it needs from the locale once.
//
// Accepted forms (blanks at both ends are ignored, letters compare without case):
//   - three numbers in the locale's day, month, year order (31.12.2005 for ru_RU, 12/31/2005
//     for en_US), separated by '.', '/', '-' or blanks (runs of blanks count as one, a blank
//     may stand beside another separator, and the separators may differ: 31.12-2005);
//   - year, month, day when the first number has four digits (2005-12-31, 2005.12.31);
//   - the month as one of the locale's month names, full or abbreviated, in the nominative
//     or genitive form ("31 декабря 2005", "31 дек 2005", "December 31 2005" for en_US), in
//     the place of the month or before the day;
//   - a year of one or two digits: 0-29 mean 2000-2029, 30-99 mean 1930-1999; three or four
//     digits are taken as they are, from 100 to 9999;
//   - an optional time after the date, separated by blanks: H:MM or H:MM:SS (0-23, 0-59, 0-59).
// An impossible date (31.02.2005, month 13, day 0) is no date; so are a day and month without a
// year, a time without a date, and any text left over after the date and time.
class DateReader
{
public:
    explicit DateReader(const QLocale& locale = QLocale::system());

    std::optional<qint64> read(QStringView text) const;

private:
    enum class Order { DayMonthYear, MonthDayYear, YearMonthDay };
    struct MonthName
    {
        QString name; // lower case
        int month;
    };

    int matchMonth(QStringView word) const;

    Order m_order = Order::DayMonthYear;
    QList<MonthName> m_months;
};

} // namespace lmx
