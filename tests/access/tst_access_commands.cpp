#include "AccessFixtures.h"
#include "access/AccessCommands.h"
#include "access/AccessDialogRequest.h"
#include "access/AccessError.h"
#include "access/AccessTableReader.h"
#include "document/CommandIds.h"
#include "support/DocumentFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Expected for a bad import source and for a refused export alike.
const QString kConnection = u"Невозможно подключиться к базе данных!"_s;

// Makes the answer for one dialog: it first saves what the dialog offered, then overwrites the
// request and accepts. The lambda copies its captures, so the two output strings are held as
// pointers and must outlive the command that opens the dialog.
std::function<bool(DialogRequest&)> answerWith(const QString& path, const QString& table,
                                               QString* offeredPath = nullptr,
                                               QString* offeredTable = nullptr)
{
    return [=](DialogRequest& r) {
        // The cast is unchecked, so this answer must be queued just for the two Access dialogs and
        // meet no other request type.
        auto& request = static_cast<AccessDialogRequest&>(r);
        if (offeredPath)
            *offeredPath = request.databasePath;
        if (offeredTable)
            *offeredTable = request.tableName;
        request.databasePath = path;
        request.tableName = table;
        return true;
    };
}

void fill(CLumarexDoc& doc, int count)
{
    test::setUpFinalSet(doc, [&](FinalSetChange& change) {
        for (int i = 0; i < count; ++i) {
            std::array<QString, kFieldCount> fields;
            fields[FieldName] = u"p%1.jpg"_s.arg(i + 1);
            for (int f = 1; f < kFieldCount; ++f)
                fields[size_t(f)] = u"f%1-%2"_s.arg(f).arg(i + 1);
            change.set().appendFields(fields);
        }
    });
}

} // namespace

class TestAccessCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void importAppendsNumberedRecordsInOneUndoPoint()
    {
        test::DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fill(*doc, 5);
        const QString db = test::fixturePath(u"access/import.mdb"_s);
        ui.onDialog(answerWith(db, u"Ten"_s));
        QVERIFY(handleAccessCommand(*doc, cmd::ImportAccess));
        QCOMPARE(ui.dialogNames, QStringList{u"CDataImport"_s});
        QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messageTexts().join(u'\n')));
        const CRecordTable& set = doc->finalSet();
        QCOMPARE(set.recordCount(), 8);
        // The five filled records keep places 0 to 4, so the first imported one is at 5. Its name
        // is numbered by the import, ten table columns fill the user fields, and the date and the
        // empty image file do not come from the table.
        QCOMPARE(set.fields(5),
                 (std::array<QString, kFieldCount>{u"Импорт 1"_s, u"a1"_s, u"a2"_s, u"a3"_s,
                                                   u"a4"_s, u"a5"_s, u"a6"_s, u"a7"_s, u"a8"_s,
                                                   u"a9"_s, u"a10"_s, u"15.03.2024"_s, QString()}));
        QCOMPARE(set.field(FieldName, 7), u"Импорт 3"_s);
        QCOMPARE(set.field(2, 7), QString()); // NULL and the empty text both arrive empty
        QCOMPARE(set.field(3, 7), QString());
        for (qsizetype i = 5; i < 8; ++i) {
            QCOMPARE(set.field(FieldDateEntered, i), u"15.03.2024"_s);
            QCOMPARE(set.field(FieldImageFile, i), QString());
            QCOMPARE(set.indexKey(i), QString::number(i)); // re-indexed
        }
        QVERIFY(doc->IsModified());
        QVERIFY(doc->isUndoAvailable());
        QVERIFY2(doc->undoPrompt().contains(u"импорт данных"_s), qPrintable(doc->undoPrompt()));
        QCOMPARE(ui.waitDepth, 0);

        // A second import numbers from 1 again; undo takes back only that import, whole.
        ui.onDialog(answerWith(db, u"Ten"_s));
        handleAccessCommand(*doc, cmd::ImportAccess);
        QCOMPARE(doc->finalSet().recordCount(), 11);
        QCOMPARE(doc->finalSet().field(FieldName, 8), u"Импорт 1"_s);
        // Undo asks first, so the answer must be waiting before the call.
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(doc->finalSet().recordCount(), 8);
        QCOMPARE(doc->finalSet().field(FieldName, 7), u"Импорт 3"_s);
    }

    // People has more than ten columns. The 300-character value shows that long text arrives
    // uncut, and field 11 holds the entry date where an eleventh column would otherwise land.
    void importTakesTheFirstTenColumns()
    {
        test::DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QVERIFY(importFromAccess(*doc, test::fixturePath(u"access/import.mdb"_s), u"People"_s));
        QCOMPARE(doc->finalSet().recordCount(), 4);
        QCOMPARE(doc->finalSet().field(1, 0), u"1"_s);
        QCOMPARE(doc->finalSet().field(2, 0), u"Иван Петров"_s);
        QCOMPARE(doc->finalSet().field(7, 0).size(), 300);
        QCOMPARE(doc->finalSet().field(10, 1), u"x"_s);          // column 10, "Extra"
        QCOMPARE(doc->finalSet().field(11, 1), u"15.03.2024"_s); // not column 11
    }

    void importStopsAtTheWorkingSize_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("imported");
        // The set takes 30000 records at the most: with 29990 there, ten rows go in and the rest
        // of the table is left out without a message.
        QTest::newRow("empty set") << 0 << 30000;
        QTest::newRow("10 places left") << 29990 << 10;
        QTest::newRow("set full") << 30000 << 0;
    }
    void importStopsAtTheWorkingSize()
    {
        QFETCH(int, existing);
        QFETCH(int, imported);
        test::DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fill(*doc, existing);
        QVERIFY(importFromAccess(*doc, test::fixturePath(u"access/import.mdb"_s), u"Big"_s));
        QCOMPARE(doc->finalSet().recordCount(), qsizetype(existing + imported));
        // The first column of Big counts its rows from 1, so the last record must carry the number
        // of rows imported: 10 at index 29999 in the second case.
        if (imported > 0)
            QCOMPARE(doc->finalSet().field(1, existing + imported - 1), QString::number(imported));
        QVERIFY(ui.messages.isEmpty());
    }

    // Each row fails for another reason, yet the user sees the same single message and the
    // document stays as it was.
    void failedOpeningChangesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::newRow("9 columns") << u"import.mdb"_s << u"Nine"_s;
        QTest::newRow("unknown table") << u"import.mdb"_s << u"Nowhere"_s;
        QTest::newRow("password") << u"password.mdb"_s << u"Ten"_s;
        QTest::newRow("cut copy") << u"truncated.mdb"_s << u"Ten"_s;
        QTest::newRow("not a database") << u"junk.mdb"_s << u"Ten"_s;
        QTest::newRow("missing file") << u"none.mdb"_s << u"Ten"_s;
    }
    void failedOpeningChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        test::DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fill(*doc, 2);
        // A copy to compare with; a reference would follow any change the command made.
        const CRecordTable before = doc->finalSet();
        ui.onDialog(answerWith(test::fixturePath(u"access/"_s + file), table));
        handleAccessCommand(*doc, cmd::ImportAccess);
        QCOMPARE(ui.messageTexts(), QStringList{kConnection});
        QVERIFY(doc->finalSet() == before);
        QVERIFY(!doc->isUndoAvailable());
        QVERIFY(!doc->IsModified());
        // The wait count must return to zero on the failing path too, or the program would stay in
        // its waiting state.
        QCOMPARE(ui.waitDepth, 0);
    }

    // A FIFO would block the reader in its opening for good, a device never end: refused by
    // name before anything opens it, either way.
    void databaseThatIsNoRegularFileIsRefused_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("kind");
        QTest::newRow("import from a FIFO") << int(cmd::ImportAccess) << u"fifo"_s;
        QTest::newRow("export into a FIFO") << int(cmd::ExportAccess) << u"fifo"_s;
        QTest::newRow("import from a device") << int(cmd::ImportAccess) << u"/dev/zero"_s;
    }
    void databaseThatIsNoRegularFileIsRefused()
    {
        QFETCH(int, command);
        QFETCH(QString, kind);
        test::DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fill(*doc, 2);
        const CRecordTable before = doc->finalSet();
        QTemporaryDir dir;
        QString path = kind;
        if (kind == u"fifo") {
            path = dir.filePath(u"db.mdb"_s);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        ui.onDialog(answerWith(path, u"Ten"_s));
        handleAccessCommand(*doc, command);
        QCOMPARE(ui.messageTexts(), QStringList{u"«%1» не является обычным файлом."_s.arg(path)});
        QVERIFY(doc->finalSet() == before);
        QVERIFY(!doc->IsModified());
        QCOMPARE(ui.waitDepth, 0);
    }

    void dialogsValidateAndShareThePath()
    {
        test::DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fill(*doc, 1);
        QTemporaryDir dir;
        const QString db = test::copyAccessFixture(dir, u"export.mdb"_s);
        // An empty box keeps the dialog open with its message; cancel ends the command.
        ui.onDialog(answerWith(QString(), u"Images"_s));
        ui.onDialog(answerWith(db, QString()));
        ui.onDialog([](DialogRequest&) { return false; });
        handleAccessCommand(*doc, cmd::ImportAccess);
        QCOMPARE(ui.messageTexts(),
                 QStringList({u"Не выбрана база данных!"_s, u"Не задана таблица!"_s}));
        // Neither the refused input nor the cancelled dialog is remembered, although the second
        // answer carried a usable path.
        QCOMPARE(doc->accessChoice().databasePath, QString());

        ui.clearRecords();
        QString offeredPath, offeredTable;
        ui.onDialog(answerWith(db, u"Images"_s));
        handleAccessCommand(*doc, cmd::ImportAccess); // 13 text columns: imports 10 of them
        // The offered values are saved before the answer replaces them; here they show that export
        // takes over the import's path but not its table.
        ui.onDialog(answerWith(db, u"Images"_s, &offeredPath, &offeredTable));
        handleAccessCommand(*doc, cmd::ExportAccess);
        QCOMPARE(offeredPath, db);
        QCOMPARE(offeredTable, QString()); // the export table is remembered on its own
        ui.onDialog(answerWith(db, u"Images"_s, &offeredPath, &offeredTable));
        handleAccessCommand(*doc, cmd::ImportAccess);
        QCOMPARE(offeredTable, u"Images"_s);
        QCOMPARE(ui.dialogNames,
                 QStringList({u"CDataImport"_s, u"CDataExport"_s, u"CDataImport"_s}));
    }

    void exportWritesTheShownRecordsAndLeavesTheSet()
    {
        test::DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fill(*doc, 4);
        test::setFinalField(*doc, 5, 1, QString()); // user field 5 of record 2
        // Filtered: the final set shows records 2 and 4 of the full set.
        test::filterTo(*doc, {1, 3});
        const CRecordTable before = doc->finalSet();

        QTemporaryDir dir;
        const QString db = test::copyAccessFixture(dir, u"export.mdb"_s);
        ui.onDialog(answerWith(db, u"ImagesFilled"_s));
        QVERIFY(handleAccessCommand(*doc, cmd::ExportAccess));
        QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messageTexts().join(u'\n')));
        QVERIFY(doc->finalSet() == before);
        QVERIFY(!doc->IsModified());
        QVERIFY(!doc->isUndoAvailable());
        // Told in passing, without a box to close.
        QCOMPARE(ui.outcomes,
                 QStringList{u"Экспортировано в таблицу «ImagesFilled» — записей: %1"_s.arg(
                     before.recordCount())});

        AccessTableReader reader(db, u"ImagesFilled"_s);
        std::vector<AccessRow> rows;
        AccessRow row;
        while (reader.next(row))
            rows.push_back(row);
        QCOMPARE(rows.size(), size_t(5));
        QCOMPARE(rows[3][0], AccessValue(u"p2.jpg"_s));
        QCOMPARE(rows[3][5], AccessValue()); // NULL, not an empty text
        QCOMPARE(rows[3][6], AccessValue(u"f6-2"_s));
        QCOMPARE(rows[4][0], AccessValue(u"p4.jpg"_s));
        QCOMPARE(rows[4][5], AccessValue(u"f5-4"_s));
    }

    void refusedExportShowsTheConnectionMessage()
    {
        test::DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fill(*doc, 3);
        QTemporaryDir dir;
        const QString db = test::copyAccessFixture(dir, u"export.mdb"_s);
        const QByteArray original = test::fileBytes(db);
        ui.onDialog(answerWith(db, u"FirstNumeric"_s));
        handleAccessCommand(*doc, cmd::ExportAccess);
        QCOMPARE(ui.messageTexts(), QStringList{kConnection});
        QVERIFY(test::fileBytes(db) == original);
        QCOMPARE(ui.waitDepth, 0);
    }

    // Records a key of the table turned away are counted for the user, the others go in.
    void exportTellsOfRecordsTheKeyRefused()
    {
        test::DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fill(*doc, 3);
        test::setFinalField(*doc, FieldName, 2, u"P1.JPG"_s); // the key of record 1 again
        QTemporaryDir dir;
        const QString db = test::copyAccessFixture(dir, u"export-indexed.mdb"_s);
        ui.onDialog(answerWith(db, u"PkF1"_s));
        QVERIFY(handleAccessCommand(*doc, cmd::ExportAccess));
        QCOMPARE(ui.messageTexts(),
                 QStringList{u"Таблица не приняла 1 записей: повторяющиеся значения ключа."_s});
        AccessTableReader reader(db, u"PkF1"_s);
        AccessRow row;
        QStringList names;
        while (reader.next(row))
            names << *row[0];
        QCOMPARE(names, QStringList({u"p1.jpg"_s, u"p2.jpg"_s}));
        QCOMPARE(ui.waitDepth, 0);
    }

    void commandsOutsideTheExchangeAreNotHandled()
    {
        test::DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QVERIFY(!handleAccessCommand(*doc, cmd::ImportAccess + 2));
        // Disabled commands do nothing: import under a filter, export of an empty set.
        test::filterToAll(*doc);
        QVERIFY(handleAccessCommand(*doc, cmd::ImportAccess));
        QVERIFY(handleAccessCommand(*doc, cmd::ExportAccess));
        QVERIFY(ui.dialogNames.isEmpty());
        QVERIFY(!importFromAccess(*doc, test::fixturePath(u"access/import.mdb"_s), u"Ten"_s));
        QCOMPARE(doc->finalSet().recordCount(), 0);
    }
};

// No GUI application is needed, because the fixture's UI answers the dialogs and records the
// messages.
QTEST_GUILESS_MAIN(TestAccessCommands)
#include "tst_access_commands.moc"
