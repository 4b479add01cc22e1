/*
 * Checks how field text is read as a number or a date, and how two texts compare, which is what
 * sorting works on. The table rows feed one check each for numbers, for dates under a Russian
 * locale and for dates under other locales; Qt Test pairs a slot with the slot of the same name
 * ending in _data and runs it once per row. A number has no failed state and falls back to 0.0,
 * while a date that cannot be read gives an empty optional. A date that can be read becomes a
 * count of seconds built on the Julian day, so it compares as one integer.
 */
#include "setops/FieldReadings.h"
#include "setops/SortOrder.h"

#include <QTest>

#include <cmath>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestReadings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void number_data();
    void number();
    void date_data();
    void date();
    void dateInOtherLocales_data();
    void dateInOtherLocales();
    void systemLocaleIsUsedByDefault();
    void caseInsensitiveTextOrderComparesLowerCase();
};

void TestReadings::number_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("blanks") << u"  \t "_s << 0.0;
    QTest::newRow("integer") << u"42"_s << 42.0;
    QTest::newRow("trimmed") << u"  7 \t"_s << 7.0;
    QTest::newRow("negative") << u"-2.5"_s << -2.5;
    QTest::newRow("plus sign") << u"+.5"_s << 0.5;
    QTest::newRow("point without fraction") << u"3."_s << 3.0;
    // The comma is not a decimal separator here, whatever the locale: reading stops at it and 3
    // remains.
    QTest::newRow("comma ends the number") << u"3,5"_s << 3.0;
    QTest::newRow("exponent") << u"1e2"_s << 100.0;
    // 25 times ten to the power of -1 gives 2.5, and the x after the exponent ends the reading
    // without spoiling it.
    QTest::newRow("negative exponent") << u"25E-1x"_s << 2.5;
    // An exponent counts only with at least one digit behind it; otherwise the mantissa read so
    // far stands, so both "4e" and "4e+" give 4.
    QTest::newRow("exponent without digits is ignored") << u"4e"_s << 4.0;
    QTest::newRow("exponent sign without digits") << u"4e+"_s << 4.0;
    QTest::newRow("hex reads its zero") << u"0x10"_s << 0.0;
    QTest::newRow("letters") << u"x"_s << 0.0;
    QTest::newRow("letters before digits") << u"abc12"_s << 0.0;
    QTest::newRow("trailing text") << u"12 штук"_s << 12.0;
    QTest::newRow("lone point") << u"."_s << 0.0;
    QTest::newRow("lone sign") << u"-"_s << 0.0;
    // General-purpose parsers such as strtod accept "inf" and "nan". Here they must read as 0,
    // since a NaN among the keys compares as neither less nor greater and would break the sort
    // order.
    QTest::newRow("inf is no number") << u"inf"_s << 0.0;
    QTest::newRow("nan is no number") << u"nan"_s << 0.0;
    QTest::newRow("blank after sign") << u"- 5"_s << 0.0;
    QTest::newRow("arabic-indic digits are not digits") << u"\u0663"_s << 0.0;
}

void TestReadings::number()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(readNumber(text), value);
}

void TestReadings::date_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    const QTime midnight(0, 0);
    // A null QDate marks the rows where no reading is expected; date() branches on it and then
    // ignores the time column.
    const QDate none;
    QTest::newRow("dotted") << u"05.03.2005"_s << QDate(2005, 3, 5) << midnight;
    QTest::newRow("single digits") << u"5.3.2005"_s << QDate(2005, 3, 5) << midnight;
    QTest::newRow("slashes") << u"05/03/2005"_s << QDate(2005, 3, 5) << midnight;
    QTest::newRow("dashes") << u"05-03-2005"_s << QDate(2005, 3, 5) << midnight;
    QTest::newRow("blanks") << u"05 03  2005"_s << QDate(2005, 3, 5) << midnight;
    QTest::newRow("mixed separators") << u"05. 03-2005"_s << QDate(2005, 3, 5) << midnight;
    QTest::newRow("surrounding blanks") << u"  05.03.2005 "_s << QDate(2005, 3, 5) << midnight;
    // Short years pivot at 30: 29 becomes 2029 and 30 becomes 1930. The one-digit 5 becomes 2005,
    // but three digits are taken literally, so 999 stays the year 999.
    QTest::newRow("two-digit year 29") << u"01.01.29"_s << QDate(2029, 1, 1) << midnight;
    QTest::newRow("two-digit year 30") << u"01.01.30"_s << QDate(1930, 1, 1) << midnight;
    QTest::newRow("two-digit year 00") << u"01.01.00"_s << QDate(2000, 1, 1) << midnight;
    QTest::newRow("one-digit year") << u"01.01.5"_s << QDate(2005, 1, 1) << midnight;
    QTest::newRow("three-digit year") << u"01.01.999"_s << QDate(999, 1, 1) << midnight;
    // Four digits in front switch the order to year, month, day, even though the locale puts the
    // day first.
    QTest::newRow("iso") << u"2005-03-05"_s << QDate(2005, 3, 5) << midnight;
    QTest::newRow("iso with dots") << u"2005.3.5"_s << QDate(2005, 3, 5) << midnight;
    QTest::newRow("time") << u"05.03.2005 10:30"_s << QDate(2005, 3, 5) << QTime(10, 30);
    QTest::newRow("time with seconds")
        << u"05.03.2005 7:05:09"_s << QDate(2005, 3, 5) << QTime(7, 5, 9);
    QTest::newRow("genitive month") << u"5 марта 2005"_s << QDate(2005, 3, 5) << midnight;
    QTest::newRow("nominative month") << u"5 март 2005"_s << QDate(2005, 3, 5) << midnight;
    QTest::newRow("month upper case") << u"5 МАРТА 2005"_s << QDate(2005, 3, 5) << midnight;
    QTest::newRow("abbreviated month") << u"5 дек. 2005"_s << QDate(2005, 12, 5) << midnight;
    QTest::newRow("leap day") << u"29.02.2004"_s << QDate(2004, 2, 29) << midnight;
    // Dates outside the calendar are refused instead of rolling over, so 31.02.2005 does not turn
    // into 3 March.
    QTest::newRow("impossible day") << u"31.02.2005"_s << none << midnight;
    QTest::newRow("no leap day") << u"29.02.2005"_s << none << midnight;
    QTest::newRow("month 13") << u"01.13.2005"_s << none << midnight;
    QTest::newRow("day 0") << u"00.01.2005"_s << none << midnight;
    QTest::newRow("day and month only") << u"05.03"_s << none << midnight;
    QTest::newRow("time only") << u"10:30"_s << none << midnight;
    QTest::newRow("empty") << QString() << none << midnight;
    QTest::newRow("word") << u"вчера"_s << none << midnight;
    QTest::newRow("unknown month word") << u"5 abc 2005"_s << none << midnight;
    // The whole text has to be a date. This differs from numbers, where "12 штук" still reads as
    // 12.
    QTest::newRow("trailing text") << u"05.03.2005x"_s << none << midnight;
    QTest::newRow("trailing word") << u"05.03.2005 года"_s << none << midnight;
    QTest::newRow("bad hour") << u"05.03.2005 24:00"_s << none << midnight;
    QTest::newRow("bad minutes") << u"05.03.2005 10:3"_s << none << midnight;
    QTest::newRow("five-digit year") << u"01.01.20051"_s << none << midnight;
    QTest::newRow("three-digit day") << u"001.01.2005"_s << none << midnight;
    QTest::newRow("two separators") << u"05..03.2005"_s << none << midnight;
}

void TestReadings::date()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    const DateReader reader(QLocale(QLocale::Russian, QLocale::Russia));
    const std::optional<qint64> read = reader.read(text);
    // The return matters: past this block the optional is dereferenced, which is undefined when it
    // holds nothing.
    if (!date.isValid()) {
        QVERIFY2(!read, qPrintable(u"%1 should be no date"_s.arg(text)));
        return;
    }
    QVERIFY2(read.has_value(), qPrintable(text));
    // Julian day times 86400 plus the seconds since midnight. For 05.03.2005 10:30 that is 2453435
    // * 86400 + 37800; the milliseconds are divided away because the reading counts whole seconds.
    QCOMPARE(*read, date.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000);
}

void TestReadings::dateInOtherLocales_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("us month first") << us << u"03/05/2005"_s << QDate(2005, 3, 5);
    // The month-first order is kept even when it fails: 13 is no month, and the reader does not
    // try the day-first order instead.
    QTest::newRow("us 13th month") << us << u"13/05/2005"_s << QDate();
    // With the month written as a word the two numbers may stand on either side of it, so "March
    // 5, 2005" and "5 Mar 2005" give the same day.
    QTest::newRow("us month name") << us << u"March 5, 2005"_s << QDate(2005, 3, 5);
    QTest::newRow("us short month") << us << u"5 Mar 2005"_s << QDate(2005, 3, 5);
    QTest::newRow("us iso") << us << u"2005-03-05"_s << QDate(2005, 3, 5);
    QTest::newRow("german day first")
        << QLocale(QLocale::German, QLocale::Germany) << u"05.03.2005"_s << QDate(2005, 3, 5);
}

void TestReadings::dateInOtherLocales()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const std::optional<qint64> read = DateReader(locale).read(text);
    if (!date.isValid()) {
        QVERIFY2(!read, qPrintable(text));
        return;
    }
    QVERIFY2(read.has_value(), qPrintable(text));
    QCOMPARE(*read, date.toJulianDay() * 86400);
}

void TestReadings::systemLocaleIsUsedByDefault()
{
    // The tests run with LANG=ru_RU.UTF-8: day first.
    const DateReader reader;
    // The text is chosen to tell the orders apart: month first would make it 3 May.
    QCOMPARE(reader.read(u"05.03.2005"), QDate(2005, 3, 5).toJulianDay() * 86400);
}

void TestReadings::caseInsensitiveTextOrderComparesLowerCase()
{
    const DateReader dates;
    SortChoice noCase;
    // '_' is 0x5F, between the capitals and the small letters. Folded to lower case it meets 'b'
    // (0x62) and goes first; folded to upper case it would meet 'B' (0x42) and go last.
    QVERIFY2(SortPrecedes(noCase, u"a_b.jpg"_s, u"AB.jpg"_s, dates),
             "'_' goes before 'b' once both are lower case");
    // False in both directions means the keys are equal, which lets a sort keep such records in
    // their arrival order.
    QVERIFY(!SortPrecedes(noCase, u"A"_s, u"a"_s, dates));
    QVERIFY(!SortPrecedes(noCase, u"a"_s, u"A"_s, dates));
    // In the same code page а is 0xE0, so ё comes before the whole run of small letters from а to
    // я rather than after е.
    QVERIFY(SortPrecedes(noCase, u"ё"_s, u"а"_s, dates)); // cp1251: ё is 0xB8
    SortChoice withCase;
    withCase.caseSensitive = 1;
    // With case, the code page values decide directly: A is 0x41 and a is 0x61, Я is 0xDF and а is
    // 0xE0.
    QVERIFY(SortPrecedes(withCase, u"A"_s, u"a"_s, dates));
    QVERIFY(SortPrecedes(withCase, u"Я"_s, u"а"_s, dates));
}

QTEST_GUILESS_MAIN(TestReadings)
#include "tst_setops_readings.moc"
