#include "AccessFixtures.h"
#include "MdbQuery.h"
#include "access/AccessError.h"
#include "access/AccessTableReader.h"
#include "access/VariantText.h"

#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Passed explicitly so that decimal commas and day.month.year dates do not depend on the machine's
// own locale.
const QLocale kRussian(QLocale::Russian, QLocale::Russia);

// Quotes mark a value that is present, so empty text shows as "" and a missing value as bare NULL.
// Without them the two could not be told apart in a joined row.
QString shown(const AccessValue& v)
{
    return v ? u'"' + *v + u'"' : u"NULL"_s;
}

// An AccessError from the reader passes through to the caller, which is how the refused SELECT
// statements are detected. The bar between cells is not escaped, so expected rows must spell out
// the same joined form.
QStringList readAll(const QString& path, const QString& table,
                    AccessTableReader::Source source = AccessTableReader::Source::TableOrQuery)
{
    AccessTableReader reader(path, table, kRussian, source);
    QStringList rows;
    AccessRow row;
    while (reader.next(row)) {
        QStringList cells;
        for (const AccessValue& v : row)
            cells.append(shown(v));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

QString importDb()
{
    return test::fixturePath(u"access/import.mdb"_s);
}

} // namespace

class TestAccessReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsEveryTypeAsText()
    {
        AccessTableReader reader(importDb(), u"people"_s,
                                 kRussian); // names ignore case
        QCOMPARE(reader.columnNames(),
                 QStringList({u"ID"_s, u"Name"_s, u"Born"_s, u"Height"_s, u"Active"_s, u"Salary"_s,
                              u"Notes"_s, u"City"_s, u"Count"_s, u"Extra"_s, u"C11"_s, u"C12"_s}));
        const QString sentence = u"Съешь же ещё этих мягких французских булок, да выпей чаю. "_s;
        // Six repeats give 348 characters. Cutting to 300 leaves five whole sentences (290) and
        // the first 10 characters of the sixth.
        const QString memo = sentence.repeated(6).left(300);
        // Checks the expected text itself first, so a mistyped sentence is reported here and not
        // as a row mismatch.
        QVERIFY2(memo.size() == 300 && sentence.size() == 58, "the memo fixture as documented");
        // Row 3 holds NULL in every column but ID and Active, which still reads as 0. In row 4 a
        // stored date of zero reads as 00:00:00 and empty text stays distinct from NULL.
        const QStringList expected{
            u"\"1\"|\"Иван Петров\"|\"05.03.1985\"|\"1,75\"|\"-1\"|\"1234,56\"|\""_s + memo +
                u"\"|\"Москва\"|\"3\"|NULL|\"c11-1\"|\"c12-1\""_s,
            u"\"2\"|\"Anna\"|\"01.01.2004 12:30:00\"|\"1,6\"|\"0\"|\"10\"|\"Short note\"|\"Paris\"|\"-7\"|\"x\"|\"c11-2\"|\"c12-2\""_s,
            u"\"3\"|NULL|NULL|NULL|\"0\"|NULL|NULL|NULL|NULL|NULL|NULL|NULL"_s,
            u"\"4\"|\"Ёлка\"|\"00:00:00\"|\"0\"|\"-1\"|\"-5,25\"|\"\"|\"Санкт-Петербург\"|\"32767\"|\"\"|\"c11-4\"|\"c12-4\""_s,
        };
        QCOMPARE(readAll(importDb(), u"People"_s), expected);
    }

    void tellsNullFromEmptyText()
    {
        const QStringList rows = readAll(importDb(), u"Ten"_s);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(
            rows.at(1),
            u"\"Один\"|\"Два\"|\"Три\"|\"Четыре\"|\"Пять\"|\"Шесть\"|\"Семь\"|\"Восемь\"|\"Девять\"|\"Десять\""_s);
        QCOMPARE(rows.at(2), u"\"c1\"|NULL|\"\"|NULL|\"c5\"|NULL|NULL|NULL|NULL|\"c10\""_s);
        // A table without rows must give an empty list and not an error.
        QCOMPARE(readAll(importDb(), u"Empty"_s), QStringList());
    }

    void readsLargeTableInPageOrder()
    {
        AccessTableReader reader(importDb(), u"Big"_s, kRussian,
                                 AccessTableReader::Source::TableOrQuery, {2, -1});
        AccessRow row;
        int n = 0;
        bool ordered = true;
        while (reader.next(row)) {
            ++n;
            ordered = ordered && row.size() == 2 && row[0] == QString::number(n) &&
                      row[1] == u'x' + QString::number(n % 7);
        }
        QCOMPARE(n, 30010);
        QVERIFY2(ordered, "row r holds r and x(r mod 7)");
    }

    void refusesWhatWouldReadIncomplete_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("reason");
        QTest::newRow("password") << u"password.mdb"_s << u"Ten"_s << u"password"_s;
        QTest::newRow("cut copy, table in the kept part")
            << u"truncated.mdb"_s << u"Ten"_s << u"whole number"_s;
        QTest::newRow("cut copy, table past the cut")
            << u"truncated.mdb"_s << u"Big"_s << u"whole number"_s;
        QTest::newRow("cut at a page boundary") << u"@cut"_s << u"Big"_s << u"past the end"_s;
        QTest::newRow("a data page's header damaged")
            << u"@badpage"_s << u"Big"_s << u"no data page of the table"_s;
        QTest::newRow("a data page's row count damaged")
            << u"@badcount"_s << u"Big"_s << u"29970 rows read of the 30010"_s;
        QTest::newRow("usage map missing")
            << u"@badmap"_s << u"Images"_s << u"usage map unreadable"_s;
        QTest::newRow("catalogue's usage map missing")
            << u"../hostile/catalog_usage_map_broken_import.mdb"_s << u"Ten"_s
            << u"catalogue: usage map unreadable"_s;
        QTest::newRow("not a database") << u"junk.mdb"_s << u"Ten"_s << u"not a database"_s;
        QTest::newRow("no such file") << u"missing.mdb"_s << u"Ten"_s << u"cannot open"_s;
        QTest::newRow("no such table or query")
            << u"import.mdb"_s << u"Eleven"_s << u"no table or query"_s;
    }
    void refusesWhatWouldReadIncomplete()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path = test::fixturePath(u"access/"_s + file);
        if (file == u"@cut") {
            // The first 300 whole pages: the length passes, the table's last pages are gone.
            path = dir.filePath(u"cut.mdb"_s);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(test::fileBytes(importDb()).left(300 * 4096));
        } else if (file == u"@badpage") {
            // One of the table's data pages no longer says so: libmdb would pass over its
            // rows and give the others without an error.
            path = test::copyAccessFixture(dir, u"import.mdb"_s);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(131 * 4096));
            QVERIFY(f.putChar('\xDC'));
        } else if (file == u"@badcount") {
            // A data page claiming 31 rows where it holds 71: libmdb reads 31 of them.
            path = test::copyAccessFixture(dir, u"import.mdb"_s);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(279 * 4096 + 12));
            QVERIFY(f.putChar('\x1F'));
        } else if (file == u"@badmap") {
            // The table's owned-pages map points at a row its page does not have: libmdb
            // gets no map and would crash walking the table.
            path = test::copyAccessFixture(dir, u"export.mdb"_s);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(24 * 4096 + 55);
            f.write("\xC8\x19\x00\x00", 4); // row 200 of page 25
        }
        try {
            AccessTableReader reader(path, table, kRussian);
            AccessRow row;
            while (reader.next(row)) {
            }
            QFAIL("the reading should have failed");
        } catch (const AccessError& e) {
            QVERIFY2(e.reason().contains(reason), qPrintable(e.reason()));
        }
    }

    void runsSelectStatements()
    {
        // T3 is asked for before T1, so the result also proves that cells follow the order of the
        // statement and not of the table.
        const QStringList rows = readAll(importDb(), u"SELECT T3, T1 FROM Ten WHERE T1 = 'c1'"_s,
                                         AccessTableReader::Source::SelectStatement);
        QCOMPARE(rows, QStringList({u"\"\"|\"c1\""_s}));
        const QStringList all = readAll(importDb(), u"SELECT * FROM Ten WHERE T10 = 'c10'"_s,
                                        AccessTableReader::Source::SelectStatement);
        QCOMPARE(all, QStringList({u"\"c1\"|NULL|\"\"|NULL|\"c5\"|NULL|NULL|NULL|NULL|\"c10\""_s}));
        // What the engine cannot parse, and what it parses but would answer wrongly (it finds
        // no row for IS NULL), fail the opening.
        for (const QString& statement : {u"SELECT T1 FROM Ten ORDER BY T1 DESC GARBAGE"_s,
                                         u"SELECT T1 FROM Ten WHERE T2 IS NULL"_s,
                                         u"SELECT T1 FROM Ten WHERE T2 is not null"_s}) {
            // Reaching the empty catch is the pass. The lower-case statement makes sure the null
            // test is recognised whatever its case.
            try {
                readAll(importDb(), statement, AccessTableReader::Source::SelectStatement);
                QFAIL(qPrintable(u"the opening should have failed: "_s + statement));
            } catch (const AccessError&) {
            }
        }
    }

    void rebuildsSavedSelectQueries_data()
    {
        using Row = MdbQuery::DefinitionRow;
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QString>("statement");
        const Row start{0, 0, {}, {}, {}};
        const Row select{1, 1, {}, {}, {}};
        const Row end{255, 0, {}, {}, {}};
        // The table prefix goes from names and from the condition, brackets stay on the name with
        // a space, and the alias Second is left out. The double-quoted literal becomes
        // single-quoted, so its apostrophe is doubled.
        QTest::newRow("columns and a condition")
            << QList<Row>{start,
                          select,
                          {5, 0, {}, u"Ten"_s, {}},
                          {6, 0, u"Ten.T1"_s, {}, {}},
                          {6, 0, u"[Ten].[T 2]"_s, u"Second"_s, {}},
                          {8, 0, u"(((Ten.T1)=\"it's\"))"_s, {}, {}},
                          end}
            << u"SELECT T1, [T 2] FROM [Ten] WHERE (((T1)='it''s'))"_s;
        // The start and end rows are optional, and the table alias b does not reach the statement.
        QTest::newRow("all columns")
            << QList<Row>{select, {3, 1, {}, {}, {}}, {5, 0, {}, u"Big"_s, u"b"_s}}
            << u"SELECT * FROM [Big]"_s;
        // From here on the expected statement is empty: buildSelect gives no text for a query it
        // does not rebuild, instead of one that drops the join, ordering or expression.
        QTest::newRow("a join") << QList<Row>{select,
                                              {5, 0, {}, u"A"_s, {}},
                                              {5, 0, {}, u"B"_s, {}},
                                              {7, 1, u"A.x = B.x"_s, u"A"_s, u"B"_s}}
                                << QString();
        QTest::newRow("ordered") << QList<Row>{select,
                                               {5, 0, {}, u"A"_s, {}},
                                               {6, 0, u"x"_s, {}, {}},
                                               {11, 0, u"x"_s, {}, {}}}
                                 << QString();
        QTest::newRow("an expression column")
            << QList<Row>{select, {5, 0, {}, u"A"_s, {}}, {6, 0, u"[x]+1"_s, u"y"_s, {}}}
            << QString();
        QTest::newRow("an append query")
            << QList<Row>{{1, 3, {}, {}, {}}, {5, 0, {}, u"A"_s, {}}} << QString();
    }
    void rebuildsSavedSelectQueries()
    {
        QFETCH(QList<MdbQuery::DefinitionRow>, rows);
        QFETCH(QString, statement);
        QCOMPARE(MdbQuery::buildSelect(rows), statement);
    }

    void convertsValuesAsTheVariantConversion_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        using namespace variant_text;
        QTest::newRow("double") << fromReal(1.75, 15, kRussian) << u"1,75"_s;
        QTest::newRow("double, negative") << fromReal(-0.5, 15, kRussian) << u"-0,5"_s;
        // The sum is slightly above 0.3 as a double; rounding to 15 significant digits hides the
        // excess.
        QTest::newRow("double, 15 digits") << fromReal(0.1 + 0.2, 15, kRussian) << u"0,3"_s;
        QTest::newRow("double, large") << fromReal(1e20, 15, kRussian) << u"1E+20"_s;
        // Widening 1.6f to double exposes digits beyond single precision, so 7 digits are kept.
        QTest::newRow("single") << fromReal(double(1.6f), 7, kRussian) << u"1,6"_s;
        // Currency arrives as an integer count of ten-thousandths: 100000 / 10000 = 10, with no
        // trailing decimals.
        QTest::newRow("currency, whole") << fromCurrency(100000, kRussian) << u"10"_s;
        QTest::newRow("currency, fraction") << fromCurrency(12345600, kRussian) << u"1234,56"_s;
        QTest::newRow("currency, negative") << fromCurrency(-52500, kRussian) << u"-5,25"_s;
        QTest::newRow("currency, smallest") << fromCurrency(1, kRussian) << u"0,0001"_s;
        QTest::newRow("decimal") << fromDecimalText(u"-12.3400"_s, kRussian) << u"-12,34"_s;
        // Days count from 30.12.1899. A value with no fraction shows the date alone.
        QTest::newRow("date at midnight") << fromDate(31111.0, kRussian) << u"05.03.1985"_s;
        QTest::newRow("date with time")
            << fromDate(37987.5208333333, kRussian) << u"01.01.2004 12:30:00"_s;
        // Day zero shows no date; 0.75 of a day is 18 hours.
        QTest::newRow("time alone") << fromDate(0.75, kRussian) << u"18:00:00"_s;
        // The fraction counts forward even for negative values: day -1 is 29.12.1899, and 0.25
        // adds six hours to it.
        QTest::newRow("before the epoch") << fromDate(-1.25, kRussian) << u"29.12.1899 06:00:00"_s;
        // The value is under 10 microseconds short of day 2, so rounding must carry into the date
        // and leave no time part.
        QTest::newRow("rounds to the next day")
            << fromDate(1.9999999999, kRussian) << u"01.01.1900"_s;
        QTest::newRow("english decimal point")
            << fromReal(2.5, 15, QLocale(QLocale::English)) << u"2.5"_s;
        QTest::newRow("true") << fromBool(true) << u"-1"_s;
    }
    void convertsValuesAsTheVariantConversion()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included after it for the program to link.
QTEST_GUILESS_MAIN(TestAccessReader)
#include "tst_access_reader.moc"
