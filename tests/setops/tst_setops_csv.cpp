#include "document/CommandIds.h"
#include "platform/Cp1251.h"
#include "platform/InputBudgets.h"
#include "setops/CsvCommands.h"
#include "setops/CsvDialogRequest.h"
#include "setops/CsvExchange.h"
#include "setops/CsvText.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

using Fields = std::array<QString, kFieldCount>;

// Fills fields from the left and leaves the rest empty, so {"a", "b"} sets fields 0 and 1. Values
// past kFieldCount are dropped, which keeps the index inside the array.
Fields recordOf(const QStringList& values)
{
    Fields f;
    for (qsizetype i = 0; i < values.size() && i < kFieldCount; ++i)
        f[size_t(i)] = values.at(i);
    return f;
}

// Gathers one record into an array so that a single QCOMPARE covers the whole record. The table
// takes the field first and the record second.
Fields fieldsAt(const CRecordTable& set, qsizetype i)
{
    Fields f;
    for (int c = 0; c < kFieldCount; ++c)
        f[size_t(c)] = set.field(c, i);
    return f;
}

// Replaces an existing file. The result is true when the file opened and took the full byte count;
// the file is closed on return, so the code under test can open it at once.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unreadable file gives an empty array, so a comparison with expected content fails without a
// separate check.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The set's default field names as a header row, joined by `sep`.
QByteArray defaultHeader(char sep)
{
    QStringList names;
    const SetSettings settings = SetSettings::builtinDefaults();
    for (int f = 0; f < kFieldCount; ++f)
        names.append(settings.fieldName(f));
    // The names are joined without quoting and without a line end; each caller appends the line
    // break its case needs.
    return names.join(QChar::fromLatin1(sep)).toUtf8();
}

} // namespace

class TestCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // `written` is the expected form of `field` alone. Whether a separator forces quotes depends
    // on the one in use: a,b is quoted under comma and stays bare under semicolon. Quotes and line
    // break characters force quoting by themselves, and a quote inside is doubled, so 19" becomes
    // "19""...".
    void writeQuotesWhatSpreadsheetsNeed_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << u"Кот на крыше"_s << u","_s << u"Кот на крыше"_s;
        QTest::newRow("comma") << u"a,b"_s << u","_s << u"\"a,b\""_s;
        QTest::newRow("comma under semicolon") << u"a,b"_s << u";"_s << u"a,b"_s;
        QTest::newRow("semicolon") << u"a;b"_s << u";"_s << u"\"a;b\""_s;
        QTest::newRow("tab") << u"a\tb"_s << u"tab"_s << u"\"a\tb\""_s;
        QTest::newRow("quote") << u"19\" монитор"_s << u","_s << u"\"19\"\" монитор\""_s;
        QTest::newRow("CR LF") << u"стр1\r\nстр2"_s << u";"_s << u"\"стр1\r\nстр2\""_s;
        QTest::newRow("lone LF") << u"a\nb"_s << u","_s << u"\"a\nb\""_s;
        QTest::newRow("lone CR") << u"a\rb"_s << u","_s << u"\"a\rb\""_s;
        // An empty field is written as nothing at all, not as a pair of quotes.
        QTest::newRow("empty") << QString() << u","_s << QString();
    }

    void writeQuotesWhatSpreadsheetsNeed()
    {
        QFETCH(QString, field);
        QFETCH(QString, separator);
        QFETCH(QString, written);
        // The optional is dereferenced unchecked, so the separator column may hold only names that
        // separatorFromName knows.
        const csv::Separator sep = *csv::separatorFromName(separator);
        CRecordTable set;
        set.appendFields(recordOf({field, u"x"_s}));
        // The header is written as given, two names here, while the row below it still carries
        // every field of the record.
        const QByteArray bytes = csv::write({u"Имя"_s, u"Поле, 1"_s}, set, sep);
        // The enumerator's value is the separator character itself, so the cast turns it into
        // text.
        const QString s = QString(QChar(char16_t(sep)));
        // The second header name contains a comma and so shows that header names follow the same
        // quoting rule as fields: quoted under comma, bare under the others.
        const QString header =
            u"Имя"_s + s + (sep == csv::Separator::Comma ? u"\"Поле, 1\""_s : u"Поле, 1"_s);
        // With 13 fields the row is the tested field, a separator, x, and then 11 separators for
        // the 11 empty fields.
        const QString row = written + s + u"x"_s + s.repeated(kFieldCount - 2);
        QCOMPARE(bytes,
                 QByteArray("\xEF\xBB\xBF") + (header + u"\r\n"_s + row + u"\r\n"_s).toUtf8());
    }

    // Fields of every length up to a few blocks of eight characters, with one character of
    // each kind at every place: the writer's bytes are those of the quoted text encoded by Qt.
    void writeEncodesEveryLengthAndPlaceAsQt()
    {
        const QString base = u"Фото a1 лето"_s;
        const QString kinds[] = {
            u"\""_s,     u";"_s,      u"\r"_s, u"\n"_s, u"中"_s, u"😀"_s, QString(QChar(0xD800)),
            u"\u07FF"_s, u"\u0080"_s, u"z"_s};
        for (int length = 0; length <= 26; ++length) {
            QString text;
            for (int k = 0; k < length; ++k)
                text += base.at(k % base.size());
            for (const QString& kind : kinds) {
                for (int at = 0; at <= length; ++at) {
                    const QString field = QString(text).insert(at, kind);
                    CRecordTable set;
                    set.appendFields(recordOf({field, field + field}));
                    QString expected = u"a;b\r\n"_s;
                    csv::appendField(expected, field, csv::Separator::Semicolon);
                    expected += u';';
                    csv::appendField(expected, field + field, csv::Separator::Semicolon);
                    expected += QString(u';').repeated(kFieldCount - 2) + u"\r\n"_s;
                    const QByteArray bytes =
                        csv::write({u"a"_s, u"b"_s}, set, csv::Separator::Semicolon);
                    if (bytes != QByteArray("\xEF\xBB\xBF") + expected.toUtf8())
                        QFAIL(qPrintable(u"length %1, %2 at %3"_s.arg(length).arg(kind).arg(at)));
                }
            }
        }
    }

    // Each row encodes the same two records differently. The quoted a,b puts a comma into files
    // separated by something else, so detection must not be misled by it. Line ends vary too: CR
    // LF and LF are mixed, and the tab case ends without a line break yet must still give its last
    // record.
    void readsEncodingsAndSeparators_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("forced"); // empty: detected
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("separator");
        const QByteArray utf8 = u"Кот;\"a,b\";x\r\nПёс;c;d\n"_s.toUtf8();
        QTest::newRow("UTF-8, semicolon")
            << utf8 << QString() << int(csv::Encoding::Utf8) << u";"_s;
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF") + utf8 << QString()
                             << int(csv::Encoding::Utf8) << u";"_s;
        // These bytes carry no mark of their encoding. They are not valid UTF-8: К is CA, which
        // would need a continuation byte after it, but о is EE.
        QTest::newRow("cp1251") << cp1251::encodeLossy(u"Кот;\"a,b\";x\r\nПёс;c;d\n") << QString()
                                << int(csv::Encoding::Cp1251) << u";"_s;
        QTest::newRow("tab") << u"Кот\t\"a,b\"\tx\nПёс\tc\td"_s.toUtf8() << QString()
                             << int(csv::Encoding::Utf8) << u"tab"_s;
        QTest::newRow("comma, quoted comma") << u"Кот,\"a,b\",x\r\nПёс,c,d\r\n"_s.toUtf8()
                                             << QString() << int(csv::Encoding::Utf8) << u","_s;
    }

    // Every case holds the same two records: Кот | a,b | x and Пёс | c | d.
    void readsEncodingsAndSeparators()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, forced);
        QFETCH(int, encoding);
        QFETCH(QString, separator);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        // Left empty, this asks planCsvImport to detect the separator from the bytes.
        std::optional<csv::Separator> sep;
        if (!forced.isEmpty())
            sep = csv::separatorFromName(forced);
        const CsvImportPlan plan = planCsvImport(*doc, bytes, sep);
        QVERIFY2(plan.ok(), qPrintable(plan.error));
        QCOMPARE(int(plan.encoding), encoding);
        QCOMPARE(plan.separator, *csv::separatorFromName(separator));
        // The first row holds none of the set's field names, so it has to be kept as data. Taking
        // it for a header would lose the record Кот.
        QVERIFY(!plan.hasHeader);
        // The line break at the end of a file must not add a third, empty record.
        QCOMPARE(plan.records.size(), 2);
        QCOMPARE(plan.records.at(0), recordOf({u"Кот"_s, u"a,b"_s, u"x"_s}));
        QCOMPARE(plan.records.at(1), recordOf({u"Пёс"_s, u"c"_s, u"d"_s}));
    }

    // The separator is the one found most often outside quotes in the first row that is not
    // empty; a tie goes to the first of comma, semicolon, tab; a row without any is comma, as
    // is a file of one column, whatever later rows hold.
    void separatorFromTheFirstRow_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("separator");
        QTest::newRow("more semicolons than commas") << QByteArray("a,b;c;d\n") << u";"_s;
        QTest::newRow("more tabs than semicolons") << QByteArray("a;b\tc\td\n") << u"tab"_s;
        QTest::newRow("comma and semicolon tie") << QByteArray("a,b;c\nd;e;f;g\n") << u","_s;
        QTest::newRow("semicolon and tab tie") << QByteArray("a\tb;c\n") << u";"_s;
        QTest::newRow("all three tie") << QByteArray("a\tb;c,d\n") << u","_s;
        QTest::newRow("first row without any, later ones with semicolons")
            << u"Кот\nПёс;c;d\nЁж;e;f\n"_s.toUtf8() << u","_s;
        QTest::newRow("first row one quoted cell") << QByteArray("\"a;b;c\"\r\nd;e\r\n") << u","_s;
        QTest::newRow("separators in quotes do not count") << QByteArray("\"a;b;c\",d\n") << u","_s;
        QTest::newRow("a quoted line break stays in the first row")
            << QByteArray("\"a\nb,c\";d\n") << u";"_s;
        QTest::newRow("empty lines before the first row") << QByteArray("\r\n\n;a;b\n") << u";"_s;
        QTest::newRow("no row at all") << QByteArray("\r\n\r\n") << u","_s;
        QTest::newRow("nothing") << QByteArray() << u","_s;
    }

    void separatorFromTheFirstRow()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, separator);
        QCOMPARE(csv::separatorName(csv::detectSeparator(bytes)),
                 csv::separatorName(*csv::separatorFromName(separator)));
    }

    // Cells are decoded from the bytes one by one: what lies at their edges (the file's mark,
    // sequences of several bytes, line breaks in quotes, bytes that are not UTF-8) must read as
    // the whole file decoded at once reads.
    void cellEdgesReadAsTheWholeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxRecords");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QString>("error");
        const int utf8 = int(csv::Encoding::Utf8);
        const int cp1251 = int(csv::Encoding::Cp1251);
        QTest::newRow("quoted first cell after the mark")
            << QByteArray("\xEF\xBB\xBF\"a;b\";c\r\n") << -1 << utf8
            << QList<QStringList>{{u"a;b"_s, u"c"_s}} << QString();
        QTest::newRow("empty first cell after the mark")
            << QByteArray("\xEF\xBB\xBF;x\n") << -1 << utf8
            << QList<QStringList>{{QString(), u"x"_s}} << QString();
        QTest::newRow("a mark inside the text is a character")
            << QByteArray("a;\xEF\xBB\xBF"
                          "b\n")
            << -1 << utf8 << QList<QStringList>{{u"a"_s, u"\uFEFFb"_s}} << QString();
        QTest::newRow("a second mark after the first is dropped")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                          "a;b\n")
            << -1 << utf8 << QList<QStringList>{{u"a"_s, u"b"_s}} << QString();
        QTest::newRow("sequences at the separators and quotes")
            << u"Ё;\"ё\"\"\";😀;\"€\"x€\n"_s.toUtf8() << -1 << utf8
            << QList<QStringList>{{u"Ё"_s, u"ё\""_s, u"😀"_s, u"€x€"_s}} << QString();
        QTest::newRow("CR LF and a lone CR in quotes")
            << QByteArray("\"a\r\nb\";\"c\rd\"\r\ne\n") << -1 << utf8
            << QList<QStringList>{{u"a\r\nb"_s, u"c\rd"_s}, {u"e"_s}} << QString();
        QTest::newRow("lines counted through quoted breaks")
            << QByteArray("\"a\r\nb\";\"c\rd\"\r\n\"never closed\n") << -1 << utf8
            << QList<QStringList>{} << u"Строка 4: кавычка не закрыта."_s;
        QTest::newRow("not UTF-8 past the preview: the whole file is cp1251")
            << (u"Кот;x\nПёс;y\n"_s.toUtf8() + "\xC0\n") << 1 << cp1251
            << QList<QStringList>{{cp1251::decode(u"Кот"_s.toUtf8()), u"x"_s}} << QString();
        QTest::newRow("not UTF-8 inside an unclosed quote")
            << QByteArray("a;1\n\"b\xC0") << -1 << cp1251 << QList<QStringList>{}
            << u"Строка 2: кавычка не закрыта."_s;
        QTest::newRow("not UTF-8 after the mark: replacement characters")
            << QByteArray("\xEF\xBB\xBF"
                          "a\xD0;\"\xFF\"\n")
            << -1 << utf8 << QList<QStringList>{{u"a\uFFFD"_s, u"\uFFFD"_s}} << QString();
        // One replacement a byte, as Qt decodes a cut sequence.
        QTest::newRow("a sequence cut by the separator")
            << QByteArray("\xEF\xBB\xBF\xE2\x82;\xAC\n") << -1 << utf8
            << QList<QStringList>{{u"\uFFFD\uFFFD"_s, u"\uFFFD"_s}} << QString();
    }

    void cellEdgesReadAsTheWholeText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxRecords);
        QFETCH(int, encoding);
        QFETCH(QList<QStringList>, records);
        QFETCH(QString, error);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const CsvImportPlan plan = planCsvImport(*doc, bytes, std::nullopt, maxRecords);
        QCOMPARE(plan.error, error);
        QCOMPARE(int(plan.encoding), encoding);
        QCOMPARE(plan.separator, csv::Separator::Semicolon);
        QList<Fields> expected;
        for (const QStringList& cells : records)
            expected.append(recordOf(cells));
        QCOMPARE(plan.records, expected);
    }

    // A comma-separated file read as semicolon-separated is one column per row.
    void forcedSeparatorWins()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        // Cut at the semicolon, a,b;c gives "a,b" and "c"; cut at the comma it would give "a" and
        // "b;c", so the record shows which separator was used.
        const CsvImportPlan plan = planCsvImport(*doc, "a,b;c\n", csv::Separator::Semicolon);
        QVERIFY(plan.ok());
        QCOMPARE(plan.records, (QList<Fields>{recordOf({u"a,b"_s, u"c"_s})}));
    }

    // Names are matched against the document's own settings, which is why one field is renamed
    // first: a match against the default names would miss Автор.
    void headerMapsColumnsByName()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        doc->settings().set(StrSetting::gsSelName3, u"Автор"_s);
        // Reordered, another case, blanks around, a column no field is named by.
        const QByteArray bytes = u" автор ;Заметки;ИМЯ\r\nПетров;что-то;кот.jpg\r\n"_s.toUtf8();
        const CsvImportPlan plan = planCsvImport(*doc, bytes, std::nullopt);
        QVERIFY2(plan.ok(), qPrintable(plan.error));
        QVERIFY(plan.hasHeader);
        // One entry per file column: the index of the field it fills, or -1 for a column that is
        // ignored. Here " автор " finds field 2, Заметки finds none and ИМЯ finds field 0,
        // regardless of case and outer blanks.
        QCOMPARE(plan.columnFields, (QList<int>{2, -1, 0}));
        Fields expected;
        expected[0] = u"кот.jpg"_s;
        expected[2] = u"Петров"_s;
        QCOMPARE(plan.records, QList<Fields>{expected});
    }

    void malformedFileNamesTheLineAndImportsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The quoted line break counts: the faulty row starts on line 4.
        QTest::newRow("unterminated quote")
            << (defaultHeader(',') + "\r\na,\"x\r\ny\",b\r\nc,\"never closed\r\nd\r\n")
            << u"Строка 4: кавычка не закрыта."_s;
        QTest::newRow("more columns than the header")
            << (defaultHeader(',').left(defaultHeader(',').indexOf(",Поле 2")) + "\na,b\n\nc,d,e\n")
            << u"Строка 4: столбцов больше, чем в заголовке (2)."_s;
        QTest::newRow("more columns than fields, no header")
            << QByteArray("a\n1,2,3,4,5,6,7,8,9,10,11,12,13,14\n")
            << u"Строка 2: столбцов больше, чем полей в наборе (13)."_s;
        QTest::newRow("a line of a million fields")
            << (QByteArray("a\n") + QByteArray(1000000, ',') + '\n')
            << u"Строка 2: столбцов больше, чем полей в наборе (13)."_s;
        QTest::newRow("a first line wider than any sheet")
            << (defaultHeader(',') + QByteArray(budget::kMaxCsvHeaderCells - kFieldCount + 1, ',') +
                "\na\n")
            << u"Строка 1: столбцов больше 16384."_s;
    }

    void malformedFileNamesTheLineAndImportsNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        appendToFinalSet(*doc, recordOf({u"old"_s}));
        const QString path = program.path(u"bad.csv"_s);
        QVERIFY(writeFile(path, bytes));
        QVERIFY(!importFromCsv(*doc, path));
        QCOMPARE(
            ui.messageTexts(),
            QStringList{u"Файл %1 повреждён.\n%2\nДанные не импортированы."_s.arg(path, message)});
        QCOMPARE(doc->finalSet().recordCount(), 1);
        QVERIFY(!doc->isUndoAvailable());
        QVERIFY(!doc->IsModified());
    }

    // The widest header a spreadsheet writes is taken; its rows may be as wide.
    void headerAsWideAsTheWidestSheetIsTaken()
    {
        const QByteArray header =
            defaultHeader(',') + QByteArray(budget::kMaxCsvHeaderCells - kFieldCount, ',');
        const QByteArray row = "a.jpg" + QByteArray(budget::kMaxCsvHeaderCells - 1, ',');
        DocumentFixture fixture;
        const CsvImportPlan plan =
            planCsvImport(*fixture.doc, header + "\n" + row + "\n", std::nullopt, -1);
        QVERIFY2(plan.ok(), qPrintable(plan.error));
        QCOMPARE(plan.columnFields.size(), budget::kMaxCsvHeaderCells);
        QCOMPARE(plan.records.size(), 1);
        QCOMPARE(plan.records.first()[FieldName], u"a.jpg"_s);
    }

    // An empty file has no bytes to search (UBSan: no null pointer for memchr); a FIFO would
    // block the reading for good.
    void emptyFileAndFifoImportNothing_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("empty file") << false;
        QTest::newRow("FIFO") << true;
    }

    void emptyFileAndFifoImportNothing()
    {
        QFETCH(bool, fifo);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString path = program.path(u"in.csv"_s);
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(writeFile(path, {}));
        QVERIFY(!importFromCsv(*doc, path));
        QCOMPARE(ui.messageTexts(),
                 QStringList{fifo ? u"«%1» не является обычным файлом."_s.arg(path)
                                  : u"В файле %1 нет записей для импорта."_s.arg(path)});
        QVERIFY(!doc->IsModified());
        const CsvImportPlan none = planCsvImport(*doc, QByteArray(), std::nullopt);
        QVERIFY(none.ok() && none.records.isEmpty());
    }

    void importAddsRecordsLikeTheAccessImport()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        appendToFinalSet(*doc, recordOf({u"old"_s}));
        const QString path = program.path(u"in.csv"_s);
        // No header, so by position; the second row gives its own date entered.
        QVERIFY(writeFile(path, "a.jpg,f1\nb.jpg,,,,,,,,,,,01.02.2003,/p/b.jpg\n"));
        QVERIFY(importFromCsv(*doc, path));
        QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messageTexts().join(u'|')));
        const CRecordTable& set = doc->finalSet();
        QCOMPARE(set.recordCount(), 3);
        QCOMPARE(fieldsAt(set, 1), [] {
            Fields f = recordOf({u"a.jpg"_s, u"f1"_s});
            f[FieldDateEntered] = u"15.03.2024"_s;
            return f;
        }());
        QCOMPARE(set.field(FieldDateEntered, 2), u"01.02.2003"_s);
        QCOMPARE(set.field(FieldImageFile, 2), u"/p/b.jpg"_s);
        QVERIFY(doc->IsModified());
        QCOMPARE(doc->undoPrompt(), u"Отменить импорт данных из CSV?"_s);
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(doc->finalSet().recordCount(), 1);
    }

    // The file's columns join the set's whole; undo gives back the set as it was, keys and all,
    // whether it was empty or not.
    void undoRestoresTheSetExactly_data()
    {
        QTest::addColumn<int>("existing");
        QTest::newRow("empty set") << 0;
        QTest::newRow("two records") << 2;
    }

    void undoRestoresTheSetExactly()
    {
        QFETCH(int, existing);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QStringList names;
        for (int i = 0; i < existing; ++i)
            names.append(u"old%1.jpg"_s.arg(i));
        addRecords(*doc, names);
        const CRecordTable before = doc->finalSet();
        const QString path = program.path(u"in.csv"_s);
        QVERIFY(writeFile(path, "a.jpg;x\nb.jpg;y;;;;;;;;;;01.02.2003\n"));
        QVERIFY(importFromCsv(*doc, path));
        const CRecordTable& set = doc->finalSet();
        QCOMPARE(set.recordCount(), existing + 2);
        for (int i = 0; i < existing; ++i)
            QCOMPARE(fieldsAt(set, i), fieldsAt(before, i));
        QCOMPARE(set.field(FieldUser1, existing + 1), u"y"_s);
        QCOMPARE(set.field(FieldDateEntered, existing), u"15.03.2024"_s);
        QCOMPARE(set.field(FieldDateEntered, existing + 1), u"01.02.2003"_s);
        for (qsizetype i = 0; i < set.recordCount(); ++i)
            QCOMPARE(set.indexKey(i), QString::number(i));
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QVERIFY(doc->finalSet() == before);
    }

    // A file with no column for field 1 names the records as the Access import does.
    void missingNameColumnIsNumbered()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString path = program.path(u"in.csv"_s);
        // Поле 1 is a default field name, so this line is read as a header and not as a record.
        // That leaves field 1 without a column, and the numbering starts at 1 with the first data
        // row.
        QVERIFY(writeFile(path, "\xEF\xBB\xBFПоле 1\r\nx\r\ny\r\n"));
        QVERIFY(importFromCsv(*doc, path));
        QCOMPARE(doc->finalSet().column(FieldName), (QStringList{u"Импорт 1"_s, u"Импорт 2"_s}));
        QCOMPARE(doc->finalSet().column(FieldUser1), (QStringList{u"x"_s, u"y"_s}));
    }

    void importIsRefusedUnderAFilterAndStopsAtTheLimit()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        setUpFinalSet(*doc, [](FinalSetChange& change) {
            for (int i = 0; i < kRecordLimit - 2; ++i)
                change.set().appendFields(recordOf({QString::number(i)}));
        });
        const QString path = program.path(u"in.csv"_s);
        QVERIFY(writeFile(path, "a\nb\nc\nd\n"));

        filterToAll(*doc);
        QVERIFY(!importFromCsv(*doc, path));
        QCOMPARE(doc->finalSet().recordCount(), kRecordLimit - 2);
        QVERIFY(!doc->isUndoAvailable());
        removeFilter(*doc);

        QVERIFY(importFromCsv(*doc, path));
        QCOMPARE(doc->finalSet().recordCount(), kRecordLimit);
        QCOMPARE(doc->finalSet().field(FieldName, kRecordLimit - 1), u"b"_s);
        QCOMPARE(ui.messageTexts(), QStringList{u"Импортировано 2 записей из 4: набор не может "
                                                u"содержать более 30000 изображений."_s});
    }

    void exportWritesTheShownRecordsWhole()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        appendToFinalSet(*doc, recordOf({u"a"_s}));
        appendToFinalSet(*doc, recordOf({u"b"_s}));
        filterTo(*doc, {1});
        const QString path = program.path(u"out.csv"_s);
        QVERIFY(exportToCsv(*doc, path, csv::Separator::Tab));
        QCOMPARE(readFile(path), QByteArray("\xEF\xBB\xBF") + defaultHeader('\t') + "\r\nb" +
                                     QByteArray(kFieldCount - 1, '\t') + "\r\n");
        QCOMPARE(ui.outcomes, QStringList{u"Записано в out.csv — записей: 1"_s});

        // A write that fails half-way (a full disk) leaves the earlier file and says so.
        appendToFinalSet(*doc, recordOf({u"c"_s}));
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 40;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = exportToCsv(*doc, path, csv::Separator::Tab);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(ui.messages.at(0).text.startsWith(u"Не удалось записать файл %1:\n"_s.arg(path)));
        QCOMPARE(readFile(path).count('\n'), 2);
        QCOMPARE(QDir(program.dir.path()).entryList({u"out.csv*"_s}, QDir::Files | QDir::Hidden),
                 (QStringList{u"out.csv"_s}));
    }

    // The commands run their dialog, ask again for a missing file, then import or export.
    void commandsRunTheirDialog()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QVERIFY(!handleCsvCommand(*doc, cmd::ImportAccess));
        QCOMPARE(csvCommandEnabled(*doc, cmd::ExportCsv), std::optional(false));
        QVERIFY(handleCsvCommand(*doc, cmd::ExportCsv)); // nothing to write: no dialog
        QVERIFY(ui.dialogNames.isEmpty());

        const QString in = program.path(u"in.csv"_s);
        QVERIFY(writeFile(in, "a.jpg;x\nb.jpg;y\n"));
        QStringList offeredNames;
        ui.onDialog([](DialogRequest&) { return true; }); // OK with no file
        ui.onDialog([&](DialogRequest& r) {
            auto& request = static_cast<CsvDialogRequest&>(r);
            offeredNames = request.fieldNames;
            request.path = in;
            return true;
        });
        QVERIFY(handleCsvCommand(*doc, cmd::ImportCsv));
        QCOMPARE(ui.dialogNames, (QStringList{u"CsvImport"_s, u"CsvImport"_s}));
        QCOMPARE(ui.messageTexts(), QStringList{CsvDialogRequest::noFileMessage()});
        QCOMPARE(offeredNames.value(1), u"Поле 1"_s);
        QCOMPARE(doc->finalSet().column(FieldUser1), (QStringList{u"x"_s, u"y"_s}));

        const QString out = program.path(u"out.csv"_s);
        ui.onDialog([&](DialogRequest& r) {
            auto& request = static_cast<CsvDialogRequest&>(r);
            if (request.separator != csv::Separator::Semicolon)
                return false;
            request.path = out;
            request.separator = csv::Separator::Comma;
            return true;
        });
        QVERIFY(handleCsvCommand(*doc, cmd::ExportCsv));
        QCOMPARE(ui.dialogNames.last(), u"CsvExport"_s);
        QVERIFY(readFile(out).contains("\r\nb.jpg,y,"));

        filterToAll(*doc);
        QCOMPARE(csvCommandEnabled(*doc, cmd::ImportCsv), std::optional(false));
        QVERIFY(handleCsvCommand(*doc, cmd::ImportCsv));
        QCOMPARE(ui.dialogNames.size(), 3);
        QVERIFY(ui.unexpected.isEmpty());
    }

    void roundTripOfRandomRecords_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::newRow("comma") << u","_s;
        QTest::newRow("semicolon") << u";"_s;
        QTest::newRow("tab") << u"tab"_s;
    }

    void roundTripOfRandomRecords()
    {
        QFETCH(QString, separator);
        const csv::Separator sep = *csv::separatorFromName(separator);
        QRandomGenerator random(20240315 + int(sep));
        const QString alphabet =
            u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВЯЁ abcXYZ019\",;\t\r\n'|\\"_s;
        auto randomText = [&](int maxLength) {
            QString s;
            const int length = random.bounded(maxLength + 1);
            for (int i = 0; i < length; ++i)
                s.append(alphabet.at(random.bounded(int(alphabet.size()))));
            return s;
        };
        DocumentFixture fixture;
        auto& [program, ui, source] = fixture;
        // A header name with a separator and a quote in it must still be found.
        source->settings().set(StrSetting::gsSelName2, u"Автор, \"псевдоним\""_s);
        QList<Fields> written;
        setUpFinalSet(*source, [&](FinalSetChange& change) {
            for (int r = 0; r < 300; ++r) {
                Fields f;
                for (int c = 0; c < kFieldCount; ++c)
                    f[size_t(c)] = randomText(c == FieldUser10 ? 60 : 12);
                f[FieldDateEntered] = u"%1.01.2020"_s.arg(r % 28 + 1, 2, 10, QChar(u'0'));
                change.set().appendFields(f);
                written.append(f);
            }
        });
        const QString path = program.path(u"round.csv"_s);
        QVERIFY(exportToCsv(*source, path, sep));

        auto target = program.newDocument(ui);
        target->settings() = source->settings();
        QVERIFY(importFromCsv(*target, path));
        QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messageTexts().join(u'|')));
        QCOMPARE(target->finalSet().recordCount(), written.size());
        for (qsizetype r = 0; r < written.size(); ++r)
            QCOMPARE(fieldsAt(target->finalSet(), r), written.at(r));
    }
};

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_setops_csv.moc"
