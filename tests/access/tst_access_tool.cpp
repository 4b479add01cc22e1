#include "AccessFixtures.h"
#include "support/ToolRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

struct Run
{
    // Stays -1 when the tool does not finish, so a test that expects 0 and one that expects 1 both
    // fail.
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Run tool(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("LUMAREX_TOOL"), args);
    Run r;
    // False when the program could not start as well as after two minutes; both streams are then
    // left empty in the result.
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A dump that fails or prints no JSON object gives an empty array, so callers compare the size
// before they look at rows.
QJsonArray records(const QString& set)
{
    return QJsonDocument::fromJson(tool({u"dump"_s, set}).out)
        .object()
        .value(u"records"_s)
        .toArray();
}

} // namespace

class TestAccessTool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void importThenExportRoundTrip()
    {
        QTemporaryDir dir;
        QFile json(dir.filePath(u"empty.json"_s));
        QVERIFY(json.open(QIODevice::WriteOnly));
        // An object without "records" makes a set with none, so the rows counted after the import
        // come from the database alone.
        json.write("{}");
        json.close();
        const QString empty = dir.filePath(u"empty.lmx"_s);
        QCOMPARE(tool({u"make"_s, json.fileName(), empty}).exitCode, 0);

        const QString imported = dir.filePath(u"imported.lmx"_s);
        const Run import = tool({u"import-access"_s, empty,
                                 test::fixturePath(u"access/import.mdb"_s), u"Ten"_s, imported});
        QVERIFY2(import.exitCode == 0, qPrintable(import.err));
        const QJsonArray rows = records(imported);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1).toArray().at(0).toString(), u"Импорт 2"_s);
        QCOMPARE(rows.at(1).toArray().at(10).toString(), u"Десять"_s);

        // The export writes into the database it is given, so it gets a copy and the fixture stays
        // as it was.
        const QString db = test::copyAccessFixture(dir, u"export.mdb"_s);
        const Run exported = tool({u"export-access"_s, imported, db, u"Images"_s});
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
        const QString back = dir.filePath(u"back.lmx"_s);
        QCOMPARE(tool({u"import-access"_s, empty, db, u"Images"_s, back}).exitCode, 0);
        // Values come back one place later than they left: index 0 of a first-import row is found
        // at index 1 here, and index 9 at index 10. Index 0 of the second import is therefore not
        // compared.
        const QJsonArray again = records(back);
        QCOMPARE(again.size(), 3);
        // Columns 1-10 of the export hold fields 1-10 of the records.
        for (int r = 0; r < 3; ++r)
            for (int f = 0; f < 10; ++f)
                QCOMPARE(again.at(r).toArray().at(f + 1), rows.at(r).toArray().at(f));
    }

    // Records the table's primary key refuses are told on stderr; the others are exported.
    void exportTellsOfRefusedKeys()
    {
        QTemporaryDir dir;
        QFile json(dir.filePath(u"dup.json"_s));
        QVERIFY(json.open(QIODevice::WriteOnly));
        // The first two names differ only in case and count as one key, so one record of the three
        // is refused.
        json.write(R"({"records": [["a.jpg","","","","","","","","","","","01.01.2024","/a.jpg"],)"
                   R"(["A.jpg","","","","","","","","","","","01.01.2024","/b.jpg"],)"
                   R"(["c.jpg","","","","","","","","","","","01.01.2024","/c.jpg"]]})");
        json.close();
        const QString set = dir.filePath(u"dup.lmx"_s);
        QCOMPARE(tool({u"make"_s, json.fileName(), set}).exitCode, 0);
        const QString db = test::copyAccessFixture(dir, u"export-indexed.mdb"_s);
        const Run r = tool({u"export-access"_s, set, db, u"PkF1"_s});
        // A refused key is not a failed run: the exit code stays 0 and only stderr tells of it.
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains(u"Таблица не приняла 1 записей: повторяющиеся значения ключа."_s),
                 qPrintable(r.err));
    }

    void failedWriteLeavesTheOriginal_data()
    {
        // The first column sizes the set; the second chooses between a measured limit and the
        // fixed one of 2 MiB.
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("failAtLastPage");
        // Too little room for the last new page: a write smaller than a stream buffer.
        QTest::newRow("last page") << 300 << true;
        QTest::newRow("half-way") << 30000 << false;
    }

    void failedWriteLeavesTheOriginal()
    {
        // The file-size limit makes the copy fail, as a full disk would.
        QFETCH(int, records);
        QFETCH(bool, failAtLastPage);
        QTemporaryDir dir;
        QFile json(dir.filePath(u"big.json"_s));
        QVERIFY(json.open(QIODevice::WriteOnly));
        QJsonArray rows;
        for (int i = 0; i < records; ++i) {
            QJsonArray fields;
            for (int f = 0; f < 13; ++f)
                fields.append(u"Запись %1, поле %2"_s.arg(i).arg(f));
            rows.append(fields);
        }
        json.write(QJsonDocument(QJsonObject{{u"records"_s, rows}}).toJson(QJsonDocument::Compact));
        json.close();
        const QString set = dir.filePath(u"big.lmx"_s);
        QCOMPARE(tool({u"make"_s, json.fileName(), set}).exitCode, 0);
        const QString db = test::copyAccessFixture(dir, u"export.mdb"_s);
        const QByteArray original = test::fileBytes(db);
        rlim_t limit = 2 * 1024 * 1024;
        if (failAtLastPage) {
            // One byte short of what the export writes when it has room.
            const QString roomy = test::copyAccessFixture(dir, u"export.mdb"_s, u"roomy.mdb"_s);
            QCOMPARE(tool({u"export-access"_s, set, roomy, u"Images"_s}).exitCode, 0);
            const qint64 written = QFileInfo(roomy).size();
            QVERIFY(written > original.size());
            limit = rlim_t(written - 1);
            QVERIFY(QFile::remove(roomy));
        }

        const test::ToolRun r =
            test::runTool({u"export-access"_s, set, db, u"Images"_s}, test::fileSizeLimit(limit));
        QCOMPARE(r.exitCode, 1);
        // The user learns that the disk is full, not that the database cannot be reached.
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(u"Недостаточно места на диске: база данных не изменена."_s),
                 qPrintable(err));
        QVERIFY2(!err.contains(u"Невозможно подключиться"_s), qPrintable(err));
        QVERIFY2(test::fileBytes(db) == original,
                 "a failed write leaves the database byte for byte");
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList({u"big.json"_s, u"big.lmx"_s, u"export.mdb"_s}));
    }

    void failuresExitWithTheConnectionMessage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("database"); // the fixture copied to @db
        QTest::addColumn<int>("offset");       // of a byte changed in the copy, or -1
        QTest::addColumn<int>("value");
        const QString set = u"@set"_s;
        const QStringList import{u"import-access"_s, set, u"@db"_s, u"Ten"_s, u"@out"_s};
        const QStringList exportTo{u"export-access"_s, set, u"@db"_s, u"Images"_s};
        QTest::newRow("import, 9 columns")
            << QStringList{u"import-access"_s, set, u"@db"_s, u"Nine"_s, u"@out"_s}
            << u"access/import.mdb"_s << -1 << 0;
        QTest::newRow("export, first column not text")
            << QStringList{u"export-access"_s, set, u"@db"_s, u"FirstNumeric"_s}
            << u"access/export.mdb"_s << -1 << 0;
        // libmdb walks the catalogue's owned-pages map while reading the catalogue itself.
        QTest::newRow("import, catalogue's usage map broken")
            << import << u"hostile/catalog_usage_map_broken_import.mdb"_s << -1 << 0;
        QTest::newRow("export, catalogue's usage map broken")
            << exportTo << u"hostile/catalog_usage_map_broken_export.mdb"_s << -1 << 0;
        // A property block of the catalogue (page 23) with a name length past its end: libmdb
        // reads some 60 KB past its buffer, inside the database reader's process.
        QTest::newRow("import, catalogue property name past its block")
            << import << u"access/import.mdb"_s << 23 * 4096 + 3783 << 0x7F;
    }
    void failuresExitWithTheConnectionMessage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, database);
        QFETCH(int, offset);
        QFETCH(int, value);
        QTemporaryDir dir;
        const QString set = dir.filePath(u"set.lmx"_s);
        QFile json(dir.filePath(u"set.json"_s));
        QVERIFY(json.open(QIODevice::WriteOnly));
        json.write(
            R"({"records": [["a.jpg","","","","","","","","","","","01.01.2024","/a.jpg"]]})");
        json.close();
        QCOMPARE(tool({u"make"_s, json.fileName(), set}).exitCode, 0);
        const QString db = dir.filePath(u"db.mdb"_s);
        QVERIFY(QFile::copy(test::fixturePath(database), db));
        QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner));
        if (offset >= 0) {
            QFile damaged(db);
            QVERIFY(damaged.open(QIODevice::ReadWrite) && damaged.seek(offset));
            QVERIFY(damaged.putChar(char(value)));
        }
        const QByteArray original = test::fileBytes(db);
        for (QString& a : args) {
            if (a == u"@set")
                a = set;
            else if (a == u"@db")
                a = db;
            else if (a == u"@out")
                a = dir.filePath(u"out.lmx"_s);
        }
        const Run r = tool(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"Невозможно подключиться к базе данных!"_s), qPrintable(r.err));
        QVERIFY(!QFile::exists(dir.filePath(u"out.lmx"_s)));
        QVERIFY(test::fileBytes(db) == original);
    }
};

// No GUI application is needed, as the tool runs in a process of its own.
QTEST_GUILESS_MAIN(TestAccessTool)
#include "tst_access_tool.moc"
