/*
 * Turns text into values that can be compared: readNumber gives a double, DateReader a count of
 * seconds. readNumber scans the characters itself and passes only the accepted part to strtod.
 * DateReader takes the order of day, month and year and the month names from a locale in its
 * constructor; read then splits the text into three items and an optional time, assigns the roles
 * and has QDate check the date. Text without a number gives 0, an unreadable date nullopt.
 */
#include "setops/FieldReadings.h"

#include "platform/Cp1251.h"

#include <QDate>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace lmx {
namespace {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// strtod in the C locale, whatever the process's locale says about the decimal point.
double cStrtod(const char* text)
{
    // Created on the first call and kept for the life of the process, so later calls do not build
    // it again.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, nullptr, cLocale);
}

} // namespace

double readNumber(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;

    // The scan takes the longest decimal prefix and ignores the rest: 12.5kg gives 12.5 and 1,5
    // gives 1. This also keeps out forms strtod itself would accept, such as hexadecimal, inf and
    // nan.
    qsizetype p = begin;
    if (p < end && (text[p] == u'+' || text[p] == u'-'))
        ++p;
    qsizetype digits = 0;
    while (p < end && isAsciiDigit(text[p]))
        ++p, ++digits;
    if (p < end && text[p] == u'.') {
        ++p;
        while (p < end && isAsciiDigit(text[p]))
            ++p, ++digits;
    }
    if (digits == 0)
        return 0;
    if (p < end && (text[p] == u'e' || text[p] == u'E')) {
        // An exponent counts only with at least one digit: for 3e+ the scan stays before the e and
        // the result is 3.
        qsizetype q = p + 1;
        if (q < end && (text[q] == u'+' || text[q] == u'-'))
            ++q;
        if (q < end && isAsciiDigit(text[q])) {
            while (q < end && isAsciiDigit(text[q]))
                ++q;
            p = q;
        }
    }
    // Only ASCII signs, digits, points and exponent letters were accepted above.
    const qsizetype length = p - begin;
    char small[64];
    QByteArray large;
    char* ascii = small;
    // The small buffer holds 63 characters and the terminator; longer numbers go to the heap.
    if (length >= qsizetype(sizeof small)) {
        large.resize(length + 1);
        ascii = large.data();
    }
    for (qsizetype i = 0; i < length; ++i)
        ascii[i] = static_cast<char>(text[begin + i].unicode());
    ascii[length] = '\0';
    return cStrtod(ascii);
}

DateReader::DateReader(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // The order comes from where the letters first appear: in dd.MM.yyyy they stand at 0, 3 and 6,
    // giving day, month, year, while M/d/yy has the month before the day. Patterns that fit
    // neither test count as day first.
    const qsizetype d = format.indexOf(u'd');
    const qsizetype m = format.indexOf(u'M');
    const qsizetype y = format.indexOf(u'y');
    if (y >= 0 && m >= 0 && d >= 0 && y < m && m < d)
        m_order = Order::YearMonthDay;
    else if (m >= 0 && d >= 0 && m < d)
        m_order = Order::MonthDayYear;
    else
        m_order = Order::DayMonthYear;

    auto add = [this](QString name, int month) {
        // read collects letters only, so a stored name ending in a dot could never match. The
        // lower-casing must be the one matchMonth applies.
        while (name.endsWith(u'.'))
            name.chop(1);
        name = cp1251::toLower(name);
        if (name.isEmpty())
            return;
        for (const MonthName& known : std::as_const(m_months))
            if (known.name == name)
                return;
        m_months.append({name, month});
    };
    for (int month = 1; month <= 12; ++month) {
        // Some languages write a month differently beside a day than alone, as Russian мая and
        // май, so both forms are kept.
        add(locale.monthName(month, QLocale::LongFormat), month);
        add(locale.standaloneMonthName(month, QLocale::LongFormat), month);
        add(locale.monthName(month, QLocale::ShortFormat), month);
        add(locale.standaloneMonthName(month, QLocale::ShortFormat), month);
    }
}

int DateReader::matchMonth(QStringView word) const
{
    for (const MonthName& known : m_months) {
        if (known.name.size() != word.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < word.size() && same; ++i)
            same = cp1251::toLower(word[i].unicode()) == known.name[i].unicode();
        if (same)
            return known.month;
    }
    return 0;
}

std::optional<qint64> DateReader::read(QStringView text) const
{
    qsizetype p = 0;
    qsizetype end = text.size();
    while (p < end && isBlank(text[p]))
        ++p;
    while (end > p && isBlank(text[end - 1]))
        --end;

    struct Item
    {
        int value = 0;
        int digits = 0; // 0: a month name
    };
    Item items[3];
    int monthWords = 0;
    // With too many digits this fails and leaves p inside the number; the callers then give up on
    // the whole text, so p is not restored.
    auto readNumberToken = [&](int maxDigits, int& value, int& digits) {
        value = 0;
        digits = 0;
        while (p < end && isAsciiDigit(text[p])) {
            if (++digits > maxDigits)
                return false;
            value = value * 10 + (text[p].unicode() - u'0');
            ++p;
        }
        return digits > 0;
    };

    for (int n = 0; n < 3; ++n) {
        if (n > 0) {
            // One separator: blanks, or one of . / - , with blanks either side.
            const qsizetype before = p;
            // Something must stand between two items: 5 . 3 . 2020 and 5 мая 2020 pass, 5мая2020
            // does not. In 5 янв. 2020 the dot is taken as the separator.
            while (p < end && isBlank(text[p]))
                ++p;
            if (p < end &&
                (text[p] == u'.' || text[p] == u'/' || text[p] == u'-' || text[p] == u',')) {
                ++p;
                while (p < end && isBlank(text[p]))
                    ++p;
            }
            if (p == before)
                return std::nullopt;
        }
        if (p >= end)
            return std::nullopt;
        if (isAsciiDigit(text[p])) {
            if (!readNumberToken(4, items[n].value, items[n].digits))
                return std::nullopt;
        } else if (text[p].isLetter()) {
            const qsizetype start = p;
            while (p < end && text[p].isLetter())
                ++p;
            const int month = matchMonth(text.sliced(start, p - start));
            // At most one month name is allowed, which leaves exactly two numbers for the array of
            // two below.
            if (month == 0 || ++monthWords > 1)
                return std::nullopt;
            items[n] = {month, 0};
        } else {
            return std::nullopt;
        }
    }

    int secondsOfDay = 0;
    if (p < end) {
        // An abbreviated month name may end with its dot.
        if (items[2].digits == 0 && text[p] == u'.')
            ++p;
        const qsizetype before = p;
        while (p < end && isBlank(text[p]))
            ++p;
        if (p < end) {
            // A time must be set off by a blank. Its hour may have one digit, while minutes and
            // seconds need two.
            if (p == before)
                return std::nullopt;
            int h = 0, m = 0, s = 0, digits = 0;
            if (!readNumberToken(2, h, digits) || p >= end || text[p] != u':')
                return std::nullopt;
            ++p;
            if (!readNumberToken(2, m, digits) || digits != 2)
                return std::nullopt;
            if (p < end && text[p] == u':') {
                ++p;
                if (!readNumberToken(2, s, digits) || digits != 2)
                    return std::nullopt;
            }
            // Anything left after the time, such as PM, rejects the whole text.
            if (p != end || h > 23 || m > 59 || s > 59)
                return std::nullopt;
            secondsOfDay = h * 3600 + m * 60 + s;
        }
    }

    const Item* day = nullptr;
    const Item* month = nullptr;
    const Item* year = nullptr;
    if (monthWords == 1) {
        const Item* numbers[2];
        int k = 0;
        for (const Item& item : items) {
            if (item.digits == 0)
                month = &item;
            else
                numbers[k++] = &item;
        }
        // Three or more digits in front mark the year in any order. Otherwise the locale decides:
        // 5 мая 20 is 5 May 2020 when the day or month comes first, but 20 May 2005 when the year
        // does.
        const bool yearFirst =
            numbers[0]->digits >= 3 || (m_order == Order::YearMonthDay && numbers[1]->digits <= 2);
        year = yearFirst ? numbers[0] : numbers[1];
        day = yearFirst ? numbers[1] : numbers[0];
    } else if (items[0].digits >= 3 || m_order == Order::YearMonthDay) {
        year = &items[0], month = &items[1], day = &items[2];
    } else if (m_order == Order::MonthDayYear) {
        month = &items[0], day = &items[1], year = &items[2];
    } else {
        day = &items[0], month = &items[1], year = &items[2];
    }
    // This also rejects a year in the wrong place: with the year first, 05.03.2020 would make 2020
    // the day.
    if (day->digits > 2 || month->digits > 2)
        return std::nullopt;
    int y = year->value;
    // Short years fall between 1930 and 2029: 29 gives 2029 and 30 gives 1930. Longer ones are
    // taken as written, but 0099 is refused.
    if (year->digits <= 2)
        y += y < 30 ? 2000 : 1900;
    else if (y < 100)
        return std::nullopt;
    const QDate date(y, month->value, day->value);
    if (!date.isValid())
        return std::nullopt;
    // The Julian day is 64-bit, so the product does not overflow an int. 1 January 2000 is day
    // 2451545 and gives 211813488000; the next day is 86400 more.
    return date.toJulianDay() * 86400 + secondsOfDay;
}

} // namespace lmx
