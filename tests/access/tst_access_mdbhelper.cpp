// The database reader process (lumarex-mdb): a catalogue that makes libmdb loop or eat memory is
// stopped, and
// whatever a reader answers besides the protocol - a crash, an error, silence, a cut or padded
// answer, more rows than asked for, a lying length - is a refused database; the programs
// themselves load no libmdb.
#include "AccessFixtures.h"
#include "MdbAnswerWriter.h"
#include "access/AccessError.h"
#include "access/AccessTableReader.h"
#include "access/JetTableAppender.h"
#include "access/MdbTableDefinition.h"
#include "support/LinkedLibraries.h"
#include "support/StandInHelper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);

// A rows answer of one text column and these rows, as the reader writes it.
QByteArray rowsAnswer(const QStringList& values, qint64 endCount = -1)
{
    QByteArray bytes;
    MdbAnswerWriter out([&](const char* data, qsizetype size) {
        bytes.append(data, size);
        return true;
    });
    out.begin();
    out.integer(values.size());
    out.integer(26);
    out.integer(1);
    out.text(u"Name"_s);
    for (const QString& v : values) {
        out.row();
        out.text(v);
    }
    out.end(endCount < 0 ? values.size() : endCount);
    out.flush();
    return bytes;
}

QStringList readAll(AccessTableReader& reader)
{
    QStringList rows;
    AccessRow row;
    while (reader.next(row)) {
        QStringList cells;
        for (const AccessValue& v : row)
            cells.append(v.value_or(u"NULL"_s));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

} // namespace

class TestAccessMdbHelper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalogueFaultsAreStopped_data();
    void catalogueFaultsAreStopped();
    void answersBesidesTheProtocolAreRefused_data();
    void answersBesidesTheProtocolAreRefused();
    void exportRefusedWhenTheReaderFails();
    void standInAnswerIsTaken();
    void definitionAnswerIsChecked();
    void programsDoNotLoadLibmdb();

private:
    MdbHelper standIn(const QString& body);

    QTemporaryDir m_dir;
};

MdbHelper TestAccessMdbHelper::standIn(const QString& body)
{
    MdbHelper helper;
    helper.program = test::writeStandInHelper(m_dir, body);
    helper.limits.timeLimitMs = 20000;
    helper.silenceLimitMs = 500;
    return helper;
}

void TestAccessMdbHelper::catalogueFaultsAreStopped_data()
{
    // One byte of a property block of the catalogue (page 14), which libmdb parses inside
    // mdb_read_catalog.
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("reason");
    // A block claiming length 0: libmdb steps on the spot for ever.
    QTest::newRow("loop") << 14 * 4096 + 2857 << 0x00 << u"ran out of time"_s;
    // A block claiming some 8 MB: libmdb reads past its buffer, which the sanitizer stops;
    // unchecked it goes on to allocate without end, until the reader's memory limit.
    QTest::newRow("past the buffer") << 14 * 4096 + 2860 << 0x7F << u"crashed"_s;
}

void TestAccessMdbHelper::catalogueFaultsAreStopped()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString db = test::copyAccessFixture(dir, u"import.mdb"_s);
    QFile damaged(db);
    QVERIFY(damaged.open(QIODevice::ReadWrite) && damaged.seek(offset));
    QVERIFY(damaged.putChar(char(value)));
    damaged.close();
    const QByteArray original = test::fileBytes(db);
    MdbHelper helper = MdbHelper::standard();
    helper.silenceLimitMs = 1000;
    helper.limits.memoryLimitBytes = qint64(256) << 20;
    QElapsedTimer timer;
    timer.start();
    try {
        AccessTableReader reader(db, u"Ten"_s, kRussian, AccessTableReader::Source::TableOrQuery,
                                 {}, helper);
        QFAIL("the opening should have failed");
    } catch (const AccessError& e) {
        QVERIFY2(e.reason().contains(reason), qPrintable(e.reason()));
    }
    QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(test::fileBytes(db) == original);
}

void TestAccessMdbHelper::answersBesidesTheProtocolAreRefused_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("answer"); // in @answer
    QTest::addColumn<QString>("reason");
    const QByteArray whole = rowsAnswer({u"a"_s, u"b"_s});
    QTest::newRow("crash") << u"kill -SEGV $$"_s << QByteArray() << u"crashed"_s;
    QTest::newRow("crash after a whole answer")
        << u"cat '@answer'; kill -SEGV $$"_s << whole << u"crashed"_s;
    QTest::newRow("exit 1 without a reason")
        << u"cat '@answer'; exit 1"_s << whole << u"exit code 1"_s;
    QTest::newRow("silent") << u"exec sleep 30"_s << QByteArray() << u"ran out of time"_s;
    QTest::newRow("silent after the header")
        << u"head -c 40 '@answer'; exec sleep 30"_s << whole << u"ran out of time"_s;
    QTest::newRow("nothing") << u"exit 0"_s << QByteArray() << u"stops short"_s;
    QTest::newRow("cut in a value") << u"head -c 60 '@answer'"_s << whole << u"stops short"_s;
    QTest::newRow("bytes after the end")
        << u"cat '@answer'; printf x"_s << whole << u"after its end"_s;
    QTest::newRow("an end that counts other rows")
        << u"cat '@answer'"_s << rowsAnswer({u"a"_s}, 5) << u"row count"_s;
    QTest::newRow("more rows than asked for")
        << u"cat '@answer'"_s << rowsAnswer({u"a"_s, u"b"_s, u"c"_s, u"d"_s}) << u"more rows"_s;
    const qsizetype text = whole.indexOf(QByteArray("\x08\x01\x00\x00\x00\x61\x00", 7));
    QByteArray lying = whole;
    lying[text + 4] = '\x7F'; // 2^30+ units: past what any database holds
    QTest::newRow("a length past the protocol")
        << u"cat '@answer'"_s << lying << u"longer than any database"_s;
    QByteArray unknown = whole;
    unknown[text] = '\x55';
    QTest::newRow("an unknown tag") << u"cat '@answer'"_s << unknown << u"unknown tag"_s;
    QByteArray error = whole.left(8);
    MdbAnswerWriter out([&](const char* data, qsizetype size) {
        error.append(data, size);
        return true;
    });
    out.error(u"no table named X"_s);
    out.flush();
    QTest::newRow("the reader's refusal")
        << u"cat '@answer'; exit 1"_s << error << u"no table named X"_s;
    QTest::newRow("no reader at all") << QString() << QByteArray() << u"not installed"_s;
}

void TestAccessMdbHelper::answersBesidesTheProtocolAreRefused()
{
    QFETCH(QString, script);
    QFETCH(QByteArray, answer);
    QFETCH(QString, reason);
    static int answers = 0;
    const QString answerFile = m_dir.filePath(u"answer-%1"_s.arg(++answers));
    QFile file(answerFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(answer);
    file.close();
    MdbHelper helper;
    if (!script.isEmpty())
        helper = standIn(script.replace(u"@answer"_s, answerFile));
    const QString db = test::fixturePath(u"access/import.mdb"_s);
    QElapsedTimer timer;
    timer.start();
    try {
        AccessTableReader reader(db, u"Ten"_s, kRussian, AccessTableReader::Source::TableOrQuery,
                                 {-1, 3}, helper);
        readAll(reader);
        QFAIL("the reading should have failed");
    } catch (const AccessError& e) {
        QVERIFY2(e.reason().contains(reason), qPrintable(e.reason()));
    }
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

void TestAccessMdbHelper::exportRefusedWhenTheReaderFails()
{
    // The export's writer takes the table's definition from the reader: a reader that crashes
    // refuses the export before a byte is written.
    QTemporaryDir dir;
    const QString db = test::copyAccessFixture(dir, u"export.mdb"_s);
    const QByteArray original = test::fileBytes(db);
    try {
        JetTableAppender appender(db, u"Images"_s, standIn(u"kill -SEGV $$"_s));
        appender.append({});
        appender.commit();
        QFAIL("the export should have been refused");
    } catch (const AccessError& e) {
        QVERIFY2(e.reason().contains(u"crashed"_s), qPrintable(e.reason()));
    }
    QVERIFY(test::fileBytes(db) == original);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"export.mdb"_s});
}

void TestAccessMdbHelper::standInAnswerIsTaken()
{
    // What the protocol says is all the program needs of a reader.
    const QString answerFile = m_dir.filePath(u"whole-answer"_s);
    QFile file(answerFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rowsAnswer({u"Ёлка"_s, QString(), u"x"_s.repeated(70000)}));
    file.close();
    AccessTableReader reader(test::fixturePath(u"access/import.mdb"_s), u"Ten"_s, kRussian,
                             AccessTableReader::Source::TableOrQuery, {},
                             standIn(u"cat '%1'"_s.arg(answerFile)));
    QCOMPARE(reader.columnNames(), QStringList{u"Name"_s});
    QCOMPARE(reader.definitionPage(), 26u);
    QCOMPARE(reader.storedRowCount(), 3);
    QCOMPARE(readAll(reader), QStringList({u"Ёлка"_s, QString(), u"x"_s.repeated(70000)}));
}

void TestAccessMdbHelper::definitionAnswerIsChecked()
{
    // The reader's answer for the export against the table it describes.
    const MdbTableDefinition wide =
        MdbTableDefinition::read(test::fixturePath(u"access/export.mdb"_s), u"wide"_s);
    QCOMPARE(wide.definitionPage, 30u);
    QCOMPARE(wide.columns.size(), size_t(15));
    QCOMPARE(wide.columns[0].type, 0x0A);
    QCOMPARE(wide.columns[13].type, 0x04);
    QCOMPARE(wide.columns[14].type, 0x08);
    const MdbTableDefinition indexed =
        MdbTableDefinition::read(test::fixturePath(u"access/export.mdb"_s), u"Indexed"_s);
    QCOMPARE(indexed.realIndexes, 1u);
    try {
        MdbTableDefinition::read(test::fixturePath(u"access/export.mdb"_s), u"Missing"_s);
        QFAIL("the reading should have failed");
    } catch (const AccessError& e) {
        QVERIFY2(e.reason().contains(u"no table named Missing"_s), qPrintable(e.reason()));
    }
}

void TestAccessMdbHelper::programsDoNotLoadLibmdb()
{
    const auto loadsLibmdb = [](const QString& program) {
        const QString libraries = test::linkedLibraries(program);
        return libraries.startsWith(u"ldd failed"_s) ? libraries
               : libraries.contains(u"libmdb"_s)     ? u"yes"_s
                                                     : u"no"_s;
    };
    QCOMPARE(loadsLibmdb(MdbHelper::standard().program), u"yes"_s);
    QCOMPARE(loadsLibmdb(qEnvironmentVariable("LUMAREX_TOOL")), u"no"_s);
    QCOMPARE(loadsLibmdb(QStringLiteral(LUMAREX_PROGRAM_PATH)), u"no"_s);
}

QTEST_GUILESS_MAIN(TestAccessMdbHelper)
#include "tst_access_mdbhelper.moc"
