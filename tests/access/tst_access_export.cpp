/*
 * Checks that JetTableAppender adds rows other readers can rely on, and that it leaves the file
 * untouched when it refuses or is abandoned. Generated records are appended to a fixture copy and
 * committed; then the table is read back through AccessTableReader, and pageProblems checks the
 * raw pages. Appended rows reach the file at commit, so the appender's scope ends before the
 * result is read.
 */
#include "AccessFixtures.h"
#include "access/AccessError.h"
#include "access/AccessTableReader.h"
#include "access/JetTableAppender.h"

#include <QTest>
#include <QtEndian>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);

// Record i of a generated set: Cyrillic and Latin text (stored plain and compressed), user
// field 5 empty in every fifth record, user field 10 longer than its column, a 2-character
// value, a value that fills its column exactly.
JetTableAppender::Values generated(int i)
{
    // Depends on i alone, so a row read back can be compared by generating it again. For i = 30
    // field 5 is empty, field 6 is fifty times "e" (30 % 26 = 4) and field 9 is "ISO 600" (30 % 8
    // = 6).
    JetTableAppender::Values v;
    v[0] = u"r%1.jpg"_s.arg(i);
    v[1] = u"Запись %1"_s.arg(i);
    v[2] = u"ab"_s;
    v[3] = QString::number(i % 97);
    v[4] = u"Ялта, café"_s;
    v[5] = i % 5 == 0 ? QString() : u"u5-%1"_s.arg(i);
    v[6] = QString(50, QChar(u'a' + i % 26));
    v[7] = u"Canon"_s;
    v[8] = u"f/8"_s;
    v[9] = u"ISO %1"_s.arg(100 * (i % 8));
    v[10] = u"Снято с набережной. "_s.repeated(13); // 260 characters
    v[11] = u"15.03.2024"_s;
    v[12] = u"/home/u/Фото/r%1.jpg"_s.arg(i);
    return v;
}

// What a reader should give back: text cut to the column width, empty text as NULL, and columns
// past the thirteenth left NULL. The 260 characters of column 10 become 200. The table must have
// at least kTextColumns columns, or the writes would run past the row.
AccessRow expectedRow(const JetTableAppender::Values& v, int columns)
{
    AccessRow row(static_cast<size_t>(columns));
    for (int c = 0; c < JetTableAppender::kTextColumns; ++c) {
        const int limit = c == 10 || c == 12 ? 200 : 50;
        if (!v[size_t(c)].isEmpty())
            row[size_t(c)] = v[size_t(c)].left(limit);
    }
    return row;
}

// The two optional results let a caller compare the stored row count with the rows found, and
// locate the table's definition page.
std::vector<AccessRow> readRows(const QString& path, const QString& table, qint64* stored = nullptr,
                                quint32* definition = nullptr)
{
    AccessTableReader reader(path, table, kRussian);
    if (stored)
        *stored = reader.storedRowCount();
    if (definition)
        *definition = reader.definitionPage();
    std::vector<AccessRow> rows;
    AccessRow row;
    while (reader.next(row))
        rows.push_back(row);
    return rows;
}

// NULL is written without quotes, so it differs from an empty text, which shows as two quote
// marks.
QString describe(const AccessRow& row)
{
    QStringList cells;
    for (const AccessValue& v : row)
        cells.append(v ? u'"' + *v + u'"' : u"NULL"_s);
    return cells.join(u'|');
}

// The page facts other writers rely on: the free-space field of each data page of the table
// matches its row table, and the database map (page 1) marks none of them free.
QString pageProblems(const QString& path, quint32 definition)
{
    const QByteArray file = test::fileBytes(path);
    auto at16 = [&](qsizetype o) { return qFromLittleEndian<quint16>(file.constData() + o); };
    auto at32 = [&](qsizetype o) { return qFromLittleEndian<quint32>(file.constData() + o); };
    // The map is row 0 of page 1; its slot holds the row's offset in the low 13 bits.
    const qsizetype map = 4096 + (at16(4096 + 14) & 0x1FFF);
    if (file[map] != 0)
        return u"database map not inline"_s;
    // An inline map is a type byte 0, the number of the first page it covers, then one bit per
    // page.
    const quint32 windowStart = at32(map + 1);
    for (qsizetype p = 2; p < file.size() / 4096; ++p) {
        const qsizetype b = p * 4096;
        // Data pages begin with type 1 and name the definition page of their table; others are
        // skipped.
        if (file[b] != 1 || at32(b + 4) != definition)
            continue;
        const int rows = at16(b + 12);
        // Rows grow down from the page end and the slot table grows up from byte 14, so the free
        // space lies between them. With two rows and a lowest offset of 3900 it must be 3900 - 18
        // = 3882.
        int lowest = 4096;
        for (int i = 0; i < rows; ++i)
            lowest = qMin(lowest, at16(b + 14 + 2 * i) & 0x1FFF);
        if (at16(b + 2) != lowest - (14 + 2 * rows))
            return u"free space of page %1"_s.arg(p);
        // Page 700 with a window starting at 512 gives bit 188: byte 23, bit 4. Pages outside the
        // 512 bits have no mark to check.
        const qint64 bit = p - qint64(windowStart);
        if (bit >= 0 && bit < 512 && (quint8(file[map + 5 + bit / 8]) & (1 << (bit % 8))))
            return u"page %1 marked free"_s.arg(p);
    }
    return {};
}

} // namespace

class TestAccessExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appendsRowsEveryReaderSees_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("count");
        // Column 10 alone takes 400 bytes per row as UTF-16, so 30000 rows need about 3000 pages
        // or more, well past a window of 512 pages.
        for (int count : {3, 500, 30000}) {
            for (const char* table : {"Images", "ImagesFilled", "Wide"})
                QTest::addRow("export %s %d", table, count)
                    << u"export.mdb"_s << QString::fromLatin1(table) << count;
            for (const char* table : {"Images", "ImagesFilled", "NearEnd"})
                QTest::addRow("export-inline %s %d", table, count)
                    << u"export-inline.mdb"_s << QString::fromLatin1(table) << count;
        }
    }
    void appendsRowsEveryReaderSees()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString path = test::copyAccessFixture(dir, file);
        const std::vector<AccessRow> before = readRows(path, table);

        {
            JetTableAppender appender(path, table);
            for (int i = 1; i <= count; ++i)
                QVERIFY(appender.append(generated(i)));
            appender.commit();
            QCOMPARE(appender.rowsAppended(), count);
        }
        // A second export continues from the pages and maps the first one left.
        {
            JetTableAppender appender(path, table);
            for (int i = count + 1; i <= count + 7; ++i)
                QVERIFY(appender.append(generated(i)));
            appender.commit();
        }

        qint64 stored = 0;
        quint32 definition = 0;
        const std::vector<AccessRow> after = readRows(path, table, &stored, &definition);
        const size_t total = before.size() + size_t(count) + 7;
        QCOMPARE(after.size(), total);
        QCOMPARE(stored, qint64(total));
        for (size_t r = 0; r < before.size(); ++r)
            QCOMPARE(describe(after[r]), describe(before[r]));
        const int columns = int(after.front().size());
        for (int i = 1; i <= count + 7; ++i) {
            const AccessRow& got = after[before.size() + size_t(i - 1)];
            if (got != expectedRow(generated(i), columns))
                QFAIL(qPrintable(u"row %1: %2"_s.arg(i).arg(describe(got))));
        }
        const QString problems = pageProblems(path, definition);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Names starting with @ are not fixture files: the test makes them by patching a copy. The
    // reason is a part of the error text, so each case must fail on its own check and not on
    // another one.
    void refusesWhatItCannotKeepConsistent_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("reason");
        // Cyrillic's index has one leaf page, 240: made a data page, the tree is unreadable.
        QTest::newRow("index page of another kind")
            << u"@brokenindex"_s << u"Cyrillic"_s << u"not an index page"_s;
        // ...and its text column given another sort order, its keys cannot be made.
        QTest::newRow("index on text in another sort order")
            << u"@sortorder"_s << u"Cyrillic"_s << u"sort order"_s;
        QTest::newRow("first column not text")
            << u"export.mdb"_s << u"FirstNumeric"_s << u"not text"_s;
        QTest::newRow("12 columns") << u"export.mdb"_s << u"Twelve"_s << u"fewer than 13"_s;
        QTest::newRow("no such table") << u"export.mdb"_s << u"Nope"_s << u"no table"_s;
        QTest::newRow("password") << u"password.mdb"_s << u"Ten"_s << u"password"_s;
        QTest::newRow("cut copy") << u"truncated.mdb"_s << u"Ten"_s << u"whole number"_s;
        QTest::newRow("not a database") << u"junk.mdb"_s << u"Images"_s << u"not a database"_s;
        QTest::newRow("Jet 3") << u"@jet3"_s << u"Images"_s << u"only Jet 4"_s;
        QTest::newRow("encrypted") << u"@encrypted"_s << u"Images"_s << u"encrypted"_s;
        QTest::newRow("in use") << u"@locked"_s << u"Images"_s << u"in use"_s;
    }
    void refusesWhatItCannotKeepConsistent()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path;
        if (file == u"@brokenindex" || file == u"@sortorder") {
            path = test::copyAccessFixture(dir, u"export-indexed.mdb"_s);
            // This file and the one in the next branch close at the end of their block, so the
            // patched bytes are on disk before the original is read below.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Page 240 is the index; in the definition on page 238 the blocks of the 13
            // columns start at 63 + 12 (one index) and F2's sort order lies 11 bytes into its
            // block of 25.
            f.seek(file == u"@brokenindex" ? 240 * 4096 : 238 * 4096 + 63 + 12 + 25 + 11);
            f.write(file == u"@brokenindex" ? "\x01" : "\x19", 1);
        } else if (file.startsWith(u'@')) {
            path = test::copyAccessFixture(dir, u"export.mdb"_s);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (file == u"@jet3") {
                f.seek(0x14);
                f.write("\0", 1);
            } else if (file == u"@encrypted") {
                // The key lies in the masked part of the header: any change makes it non-zero.
                f.seek(0x3E);
                char c = 0;
                // peek leaves the position where it is, so the write replaces the very byte that
                // was read.
                f.peek(&c, 1);
                c = char(c ^ 0x5A);
                f.write(&c, 1);
            } else {
                // The lock file stays after it is closed; its presence beside the database is
                // enough for the refusal.
                QFile lock(dir.filePath(u"export.ldb"_s));
                QVERIFY(lock.open(QIODevice::WriteOnly));
            }
        } else {
            path = test::copyAccessFixture(dir, file);
        }
        const QByteArray original = test::fileBytes(path);
        // The refusal may come while opening, appending or committing, so all three stand in the
        // block.
        try {
            JetTableAppender appender(path, table);
            appender.append(generated(1));
            appender.commit();
            QFAIL("the export should have been refused");
        } catch (const AccessError& e) {
            QVERIFY2(e.reason().contains(reason), qPrintable(e.reason()));
        }
        QVERIFY2(test::fileBytes(path) == original,
                 "a refused export leaves the file byte for byte");
        // No temporary file may remain; the locked case has its .ldb file as the second.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), file == u"@locked" ? 2 : 1);
    }

    void numbersAnAutonumberColumn()
    {
        // Wide's Long column "Num" made an autonumber whose last number handed out is 42.
        QTemporaryDir dir;
        const QString path = test::copyAccessFixture(dir, u"export.mdb"_s);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Page 30 is Wide's definition; with no index blocks the 25-byte column blocks start
            // at 63. A block begins with the type, 4 for Long, and the value 4 in the flags at
            // byte 15 makes the column an autonumber.
            const qint64 tdef = 30 * 4096;
            bool patched = false;
            for (int c = 0; c < 15 && !patched; ++c) {
                const qint64 block = tdef + 63 + 25 * c;
                f.seek(block);
                if (f.read(1).at(0) != 0x04)
                    continue;
                f.seek(block + 15);
                const char flags = char(f.read(1).at(0) | 0x04);
                f.seek(block + 15);
                f.write(&flags, 1);
                patched = true;
            }
            QVERIFY2(patched, "Wide has a Long column");
            const char last[4] = {42, 0, 0, 0};
            // The counter lies at byte 20 of the page, low byte first.
            f.seek(tdef + 20);
            f.write(last, 4);
        }
        // The second run must continue from the counter the first one wrote: 43 and 44, then 45
        // and 46, after the old row's 42.
        for (int run = 0; run < 2; ++run) {
            JetTableAppender appender(path, u"Wide"_s);
            for (int i = 0; i < 2; ++i)
                QVERIFY(appender.append(generated(i + 1)));
            appender.commit();
        }
        const std::vector<AccessRow> rows = readRows(path, u"Wide"_s);
        QCOMPARE(rows.size(), size_t(5));
        QStringList numbers;
        for (const AccessRow& row : rows)
            numbers.append(row[13].value_or(u"NULL"_s));
        QCOMPARE(numbers, QStringList({u"42"_s, u"43"_s, u"44"_s, u"45"_s, u"46"_s}));
        QCOMPARE(rows[1][14], AccessValue()); // the date column stays NULL
    }

    void abandonedExportLeavesTheOriginal()
    {
        QTemporaryDir dir;
        const QString path = test::copyAccessFixture(dir, u"export.mdb"_s);
        const QByteArray original = test::fileBytes(path);
        {
            // Leaving the scope without commit drops the 500 rows, and the directory must hold no
            // leftover either.
            JetTableAppender appender(path, u"ImagesFilled"_s);
            for (int i = 1; i <= 500; ++i)
                appender.append(generated(i));
        } // no commit: a failure half-way
        QVERIFY2(test::fileBytes(path) == original, "rows not committed never reach the file");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"export.mdb"_s});
    }
};

QTEST_GUILESS_MAIN(TestAccessExport)
#include "tst_access_export.moc"
