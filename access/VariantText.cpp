/*
 * Turns database values into display text with the decimal point, minus sign and date formats of a
 * given locale. The real, currency and decimal functions build plain text with '.' and '-' and
 * translate the signs at the very end in localiseNumber(), because trimFraction() looks for '.'.
 * Dates are split into whole days and seconds before the locale formats them.
 */
#include "access/VariantText.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace lmx::variant_text {
namespace {

QString localiseNumber(QString text, const QLocale& locale)
{
    // text uses '.', '-' and 'e' as written by QString::number.
    QString out;
    out.reserve(text.size() + 2);
    for (QChar c : std::as_const(text)) {
        if (c == u'.')
            out += locale.decimalPoint();
        else if (c == u'-' && out.isEmpty())
            out += locale.negativeSign();
        else if (c == u'e')
            out += u'E';
        else
            out += c;
    }
    return out;
}

QString trimFraction(QString text)
{
    // Without a point the zeros are part of the value: 100 stays, while 12.3400 becomes 12.34 and
    // 5.000 becomes 5.
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString timeText(const QTime& time, const QLocale& locale)
{
    // The long time format without a time zone: database dates carry none.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(u't');
    format = format.trimmed();
    return locale.toString(time, format);
}

} // namespace

QString fromInteger(std::int64_t value)
{
    return QString::number(value);
}

QString fromReal(double value, int significantDigits, const QLocale& locale)
{
    if (std::isnan(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', significantDigits);
    // QString::number writes "1e+20"; the platform writes "1E+20".
    if (text.contains(u'e')) {
        const qsizetype e = text.indexOf(u'e');
        QString mantissa = trimFraction(text.left(e));
        QString exponent = text.mid(e + 1);
        const QChar sign = exponent.at(0);
        exponent = exponent.mid(1);
        // At least two exponent digits stay, so e-05 keeps its zero.
        while (exponent.size() > 2 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        text = mantissa + u'e' + sign + exponent;
    }
    return localiseNumber(text, locale);
}

QString fromCurrency(std::int64_t tenThousandths, const QLocale& locale)
{
    const bool negative = tenThousandths < 0;
    // The negation is done unsigned because the lowest 64-bit value has no positive signed
    // counterpart. -10050 gives 1 and a fraction of 50, which is padded to 0050 and ends as
    // -1.005.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - std::uint64_t(tenThousandths) : std::uint64_t(tenThousandths);
    QString text = QString::number(magnitude / 10000);
    const std::uint64_t fraction = magnitude % 10000;
    if (fraction != 0)
        text = trimFraction(text + u'.' + QStringLiteral("%1").arg(fraction, 4, 10, QChar(u'0')));
    if (negative)
        text.prepend(u'-');
    return localiseNumber(text, locale);
}

QString fromDecimalText(const QString& text, const QLocale& locale)
{
    QString t = trimFraction(text.trimmed());
    if (t == u"-0" || t.isEmpty())
        t = QStringLiteral("0");
    return localiseNumber(t, locale);
}

QString fromDate(double days, const QLocale& locale)
{
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return QString();
    // The fraction counts forward from midnight for negative values too: -1.25 is day -1 at 06:00,
    // that is 29.12.1899.
    const double whole = std::trunc(days);
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    qint64 dayNumber = qint64(whole);
    // Rounding can fill up a whole day: 1.999999 gives 86400 seconds and becomes day 2 at
    // midnight. For negative values the day moves down instead.
    if (seconds >= 86400) {
        seconds -= 86400;
        dayNumber += days < 0 ? -1 : 1;
    }
    const QDate epoch(1899, 12, 30);
    const QDate date = epoch.addDays(dayNumber);
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    // Day 0 shows the time alone: 0.5 is noon without a date.
    if (date == epoch)
        return timeText(time, locale);
    QString text = locale.toString(date, QLocale::ShortFormat);
    if (seconds != 0)
        text += u' ' + timeText(time, locale);
    return text;
}

QString fromBool(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace lmx::variant_text
