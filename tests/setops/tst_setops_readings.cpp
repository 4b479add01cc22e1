#include "setops/FieldReadings.h"
#include "setops/SortOrder.h"

#include <QTest>

#include <cmath>

using namespace lmx;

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
    QTest::newRow("blanks") << QStringLiteral("  \t ") << 0.0;
    QTest::newRow("integer") << QStringLiteral("42") << 42.0;
    QTest::newRow("trimmed") << QStringLiteral("  7 \t") << 7.0;
    QTest::newRow("negative") << QStringLiteral("-2.5") << -2.5;
    QTest::newRow("plus sign") << QStringLiteral("+.5") << 0.5;
    QTest::newRow("point without fraction") << QStringLiteral("3.") << 3.0;
    QTest::newRow("comma ends the number") << QStringLiteral("3,5") << 3.0;
    QTest::newRow("exponent") << QStringLiteral("1e2") << 100.0;
    QTest::newRow("negative exponent") << QStringLiteral("25E-1x") << 2.5;
    QTest::newRow("exponent without digits is ignored") << QStringLiteral("4e") << 4.0;
    QTest::newRow("exponent sign without digits") << QStringLiteral("4e+") << 4.0;
    QTest::newRow("hex reads its zero") << QStringLiteral("0x10") << 0.0;
    QTest::newRow("letters") << QStringLiteral("x") << 0.0;
    QTest::newRow("letters before digits") << QStringLiteral("abc12") << 0.0;
    QTest::newRow("trailing text") << QStringLiteral("12 штук") << 12.0;
    QTest::newRow("lone point") << QStringLiteral(".") << 0.0;
    QTest::newRow("lone sign") << QStringLiteral("-") << 0.0;
    QTest::newRow("inf is no number") << QStringLiteral("inf") << 0.0;
    QTest::newRow("nan is no number") << QStringLiteral("nan") << 0.0;
    QTest::newRow("blank after sign") << QStringLiteral("- 5") << 0.0;
    QTest::newRow("arabic-indic digits are not digits") << QStringLiteral("\u0663") << 0.0;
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
    const QDate none;
    QTest::newRow("dotted") << QStringLiteral("05.03.2005") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("single digits") << QStringLiteral("5.3.2005") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("slashes") << QStringLiteral("05/03/2005") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("dashes") << QStringLiteral("05-03-2005") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("blanks") << QStringLiteral("05 03  2005") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("mixed separators")
        << QStringLiteral("05. 03-2005") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("surrounding blanks")
        << QStringLiteral("  05.03.2005 ") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("two-digit year 29")
        << QStringLiteral("01.01.29") << QDate(2029, 1, 1) << midnight;
    QTest::newRow("two-digit year 30")
        << QStringLiteral("01.01.30") << QDate(1930, 1, 1) << midnight;
    QTest::newRow("two-digit year 00")
        << QStringLiteral("01.01.00") << QDate(2000, 1, 1) << midnight;
    QTest::newRow("one-digit year") << QStringLiteral("01.01.5") << QDate(2005, 1, 1) << midnight;
    QTest::newRow("three-digit year")
        << QStringLiteral("01.01.999") << QDate(999, 1, 1) << midnight;
    QTest::newRow("iso") << QStringLiteral("2005-03-05") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("iso with dots") << QStringLiteral("2005.3.5") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("time") << QStringLiteral("05.03.2005 10:30") << QDate(2005, 3, 5)
                          << QTime(10, 30);
    QTest::newRow("time with seconds")
        << QStringLiteral("05.03.2005 7:05:09") << QDate(2005, 3, 5) << QTime(7, 5, 9);
    QTest::newRow("genitive month")
        << QStringLiteral("5 марта 2005") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("nominative month")
        << QStringLiteral("5 март 2005") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("month upper case")
        << QStringLiteral("5 МАРТА 2005") << QDate(2005, 3, 5) << midnight;
    QTest::newRow("abbreviated month")
        << QStringLiteral("5 дек. 2005") << QDate(2005, 12, 5) << midnight;
    QTest::newRow("leap day") << QStringLiteral("29.02.2004") << QDate(2004, 2, 29) << midnight;
    QTest::newRow("impossible day") << QStringLiteral("31.02.2005") << none << midnight;
    QTest::newRow("no leap day") << QStringLiteral("29.02.2005") << none << midnight;
    QTest::newRow("month 13") << QStringLiteral("01.13.2005") << none << midnight;
    QTest::newRow("day 0") << QStringLiteral("00.01.2005") << none << midnight;
    QTest::newRow("day and month only") << QStringLiteral("05.03") << none << midnight;
    QTest::newRow("time only") << QStringLiteral("10:30") << none << midnight;
    QTest::newRow("empty") << QString() << none << midnight;
    QTest::newRow("word") << QStringLiteral("вчера") << none << midnight;
    QTest::newRow("unknown month word") << QStringLiteral("5 abc 2005") << none << midnight;
    QTest::newRow("trailing text") << QStringLiteral("05.03.2005x") << none << midnight;
    QTest::newRow("trailing word") << QStringLiteral("05.03.2005 года") << none << midnight;
    QTest::newRow("bad hour") << QStringLiteral("05.03.2005 24:00") << none << midnight;
    QTest::newRow("bad minutes") << QStringLiteral("05.03.2005 10:3") << none << midnight;
    QTest::newRow("five-digit year") << QStringLiteral("01.01.20051") << none << midnight;
    QTest::newRow("three-digit day") << QStringLiteral("001.01.2005") << none << midnight;
    QTest::newRow("two separators") << QStringLiteral("05..03.2005") << none << midnight;
}

void TestReadings::date()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    const DateReader reader(QLocale(QLocale::Russian, QLocale::Russia));
    const std::optional<qint64> read = reader.read(text);
    if (!date.isValid()) {
        QVERIFY2(!read, qPrintable(QStringLiteral("%1 should be no date").arg(text)));
        return;
    }
    QVERIFY2(read.has_value(), qPrintable(text));
    QCOMPARE(*read, date.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000);
}

void TestReadings::dateInOtherLocales_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("us month first") << us << QStringLiteral("03/05/2005") << QDate(2005, 3, 5);
    QTest::newRow("us 13th month") << us << QStringLiteral("13/05/2005") << QDate();
    QTest::newRow("us month name") << us << QStringLiteral("March 5, 2005") << QDate(2005, 3, 5);
    QTest::newRow("us short month") << us << QStringLiteral("5 Mar 2005") << QDate(2005, 3, 5);
    QTest::newRow("us iso") << us << QStringLiteral("2005-03-05") << QDate(2005, 3, 5);
    QTest::newRow("german day first") << QLocale(QLocale::German, QLocale::Germany)
                                      << QStringLiteral("05.03.2005") << QDate(2005, 3, 5);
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
    QCOMPARE(reader.read(u"05.03.2005"), QDate(2005, 3, 5).toJulianDay() * 86400);
}

void TestReadings::caseInsensitiveTextOrderComparesLowerCase()
{
    const DateReader dates;
    SortChoice noCase;
    QVERIFY2(SortPrecedes(noCase, QStringLiteral("a_b.jpg"), QStringLiteral("AB.jpg"), dates),
             "'_' goes before 'b' once both are lower case");
    QVERIFY(!SortPrecedes(noCase, QStringLiteral("A"), QStringLiteral("a"), dates));
    QVERIFY(!SortPrecedes(noCase, QStringLiteral("a"), QStringLiteral("A"), dates));
    QVERIFY(
        SortPrecedes(noCase, QStringLiteral("ё"), QStringLiteral("а"), dates)); // cp1251: ё is 0xB8
    SortChoice withCase;
    withCase.caseSensitive = 1;
    QVERIFY(SortPrecedes(withCase, QStringLiteral("A"), QStringLiteral("a"), dates));
    QVERIFY(SortPrecedes(withCase, QStringLiteral("Я"), QStringLiteral("а"), dates));
}

QTEST_GUILESS_MAIN(TestReadings)
#include "tst_setops_readings.moc"
