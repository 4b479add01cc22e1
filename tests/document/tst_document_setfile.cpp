#include "document/SetFileArchive.h"
#include "platform/FileNameBytes.h"
#include "platform/InputBudgets.h"
#include "support/DocumentFixture.h"
#include "support/RawFileNames.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// Serializes without a file or messages. The buffer is declared before the archive that writes
// into it, so it outlives the archive.
QByteArray saveBytes(CLumarexDoc& doc)
{
    QByteArray out;
    SetFileArchive ar = SetFileArchive::forStoring(out);
    doc.Serialize(ar);
    return out;
}

// Gives empty bytes when the file cannot be opened, so a missing file looks like an empty one;
// callers compare size or content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check here marks the test as failed but returns only from this helper; the calling test
// goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A set with a bit of everything the format has to carry.
void fillRichSet(CLumarexDoc& doc)
{
    doc.settings().set(IntSetting::giView1, 321);
    doc.settings().set(IntSetting::giPrAdv12, -5);
    doc.settings().set(StrSetting::gsSelName2, u"Автор"_s);
    doc.settings().set(StrSetting::gsDop2, QString());
    doc.reserved() = {1, 2, 3};
    doc.comment() = u"Комментарий\r\nвторая строка"_s;
    addRecords(doc, {u"a.jpg"_s, u"Фото.JPG"_s, u"naïve.png"_s, QString()});
    setFinalField(doc, 12, 0, QString(300, u'p'));
    setFinalField(doc, 10, 1, QString(70000, u'д'));
}

// The values of the reference file: each setting's own, from its name (giView6 is 106,
// giPrAdv12 is 612), as the reference file's generator computes them.
int distinctValue(const QString& name)
{
    static const std::pair<QStringView, int> bases[] = {
        {u"giView", 100},       {u"giViewField", 200}, {u"giSelView", 300}, {u"giPrint", 400},
        {u"giPrintField", 500}, {u"giPrAdv", 600},     {u"giDop", 700}};
    // Splits off the trailing number: giPrintField1 gives the prefix "giPrintField" and 1, hence
    // 501.
    qsizetype digits = name.size();
    while (digits > 0 && name.at(digits - 1).isDigit())
        --digits;
    // The whole prefix must match, so giPrintField is not mistaken for giPrint whatever the order
    // of the table.
    for (const auto& [prefix, base] : bases)
        if (QStringView(name).left(digits) == prefix)
            return base + name.mid(digits).toInt();
    // Marks a name from no listed group; such a setting would fail against the reference file.
    return -1;
}

QString distinctText(const QString& name)
{
    return u"s:"_s + name;
}

} // namespace

class TestSetFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptySetIs474Bytes()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QByteArray bytes = saveBytes(*doc);
        QCOMPARE(bytes.size(), 474);
        // The first item is giView1 as a 32-bit little-endian number; a0 00 00 00 is 160, its
        // default.
        QCOMPARE(bytes.left(4), QByteArray("\xa0\x00\x00\x00", 4));
        // Thirteen empty columns, each just a two-byte count of zero.
        QCOMPARE(bytes.right(26), QByteArray(26, '\0'));
        // Item 11, the first field name, follows the ten view ints: "Имя" in cp1251.
        QCOMPARE(bytes.mid(40, 4), QByteArray("\x03\xc8\xec\xff", 4));
    }

    void itemOrderOfTheHeader()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        // Give every int setting a distinct value, then check where a few land.
        for (int i = 0; i < kIntSettingCount; ++i)
            doc->settings().set(static_cast<IntSetting>(i), 1000 + i);
        // An empty string takes a single byte, which makes the offsets below computable.
        for (int i = 0; i < kStrSettingCount; ++i)
            doc->settings().set(static_cast<StrSetting>(i), QString());
        doc->reserved() = {7, 8, 9};
        const QByteArray b = saveBytes(*doc);
        auto intAt = [&](int offset) { return qFromLittleEndian<qint32>(b.constData() + offset); };
        QCOMPARE(intAt(0), 1000 + int(IntSetting::giView1));
        QCOMPARE(intAt(20), 1000 + int(IntSetting::giView8)); // item 6
        // Nine ints of four bytes come before it: 9 * 4 = 36.
        QCOMPARE(intAt(36), 1000 + int(IntSetting::giView9)); // item 10
        // Items 11-23: 13 empty strings, one byte each.
        QCOMPARE(intAt(53), 1000 + int(IntSetting::giSelView1));             // item 24
        // Items 24 to 49 are 26 ints, so item 50 starts at 53 + 104 = 157.
        QCOMPARE(intAt(53 + 26 * 4), 1000 + int(IntSetting::giView10));      // item 50
        QCOMPARE(intAt(53 + 27 * 4), 1000 + int(IntSetting::giPrintField1)); // item 51
        QCOMPARE(intAt(53 + 44 * 4), 1000 + int(IntSetting::giPrAdv11));     // item 68
        QCOMPARE(intAt(53 + 48 * 4), 1000 + int(IntSetting::giPrint8));      // item 72
        QCOMPARE(intAt(53 + 52 * 4), 1000 + int(IntSetting::giPrAdv1));      // item 76
        // Items 24 to 79 are 56 ints: 53 + 224 + 2 = 279.
        const int afterHeader = 53 + 56 * 4 + 2; // two empty strings, items 80-81
        QCOMPARE(intAt(afterHeader), 1000 + int(IntSetting::giPrAdv5));           // item 82
        QCOMPARE(intAt(afterHeader + 5 * 4), 1000 + int(IntSetting::giPrAdv10));  // item 87
        // Six ints, items 82 to 87, and the one byte of the empty string in item 88 come before
        // it: 279 + 24 + 1 = 304.
        QCOMPARE(intAt(afterHeader + 6 * 4 + 1), 1000 + int(IntSetting::giDop1)); // item 89
        QCOMPARE(intAt(afterHeader + 7 * 4 + 1), 7);                              // reserved
        QCOMPARE(intAt(afterHeader + 9 * 4 + 1), 9);
    }

    // tests/document/reference/header-items.lmx was written by hand from the item table (its
    // generator lies beside it), every setting with a value of its own: the program must write
    // exactly those bytes and read every value back into its own setting.
    void everyHeaderItemAgainstTheReferenceFile()
    {
        const QByteArray reference = readFile(
            QStringLiteral(LUMAREX_SOURCE_DIR "/tests/document/reference/header-items.lmx"));
        QCOMPARE(reference.size(), 702);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        for (int i = 0; i < kIntSettingCount; ++i) {
            const auto s = static_cast<IntSetting>(i);
            doc->settings().set(s, distinctValue(settingName(s)));
        }
        for (int i = 0; i < kStrSettingCount; ++i) {
            const auto s = static_cast<StrSetting>(i);
            doc->settings().set(s, distinctText(settingName(s)));
        }
        doc->reserved() = {901, 902, 903};
        doc->comment() = u"Комментарий к набору"_s;
        setUpFinalSet(*doc, [&](FinalSetChange& change) {
            for (int r = 0; r < 2; ++r) {
                std::array<QString, kFieldCount> fields;
                for (int f = 0; f < kFieldCount; ++f)
                    fields[f] = u"r%1f%2"_s.arg(r).arg(f + 1);
                change.set().appendFields(fields);
            }
        });

        const QByteArray saved = saveBytes(*doc);
        qsizetype at = 0;
        while (at < saved.size() && at < reference.size() && saved[at] == reference[at])
            ++at;
        QVERIFY2(saved == reference, qPrintable(u"written bytes differ from the reference at %1 "
                                                u"(%2 bytes written)"_s.arg(at)
                                                    .arg(saved.size())));

        const QString path = program.path(u"header-items.lmx"_s);
        writeFile(path, reference);
        auto loaded = program.newDocument(ui);
        QVERIFY(loaded->OnOpenDocument(path));
        for (int i = 0; i < kIntSettingCount; ++i) {
            const auto s = static_cast<IntSetting>(i);
            QVERIFY2(loaded->settings().get(s) == distinctValue(settingName(s)),
                     qPrintable(settingName(s)));
        }
        for (int i = 0; i < kStrSettingCount; ++i) {
            const auto s = static_cast<StrSetting>(i);
            QVERIFY2(loaded->settings().get(s) == distinctText(settingName(s)),
                     qPrintable(settingName(s)));
        }
        QCOMPARE(loaded->reserved(), (std::array<int, 3>{901, 902, 903}));
        QCOMPARE(loaded->comment(), doc->comment());
        for (int f = 0; f < kFieldCount; ++f)
            QCOMPARE(column(loaded->finalSet(), f), column(doc->finalSet(), f));
    }

    void roundTripKeepsEverything()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fillRichSet(*doc);
        const QString path = program.path(u"rich.lmx"_s);
        QVERIFY(doc->OnSaveDocument(path));
        const QByteArray bytes = readFile(path);

        auto again = program.newDocument(ui);
        QVERIFY(again->OnOpenDocument(path));
        QCOMPARE(again->settings(), doc->settings());
        QCOMPARE(again->reserved(), (std::array<int, 3>{1, 2, 3}));
        QCOMPARE(again->comment(), doc->comment());
        for (int f = 0; f < kFieldCount; ++f)
            QCOMPARE(column(again->finalSet(), f), column(doc->finalSet(), f));
        // The file holds only the thirteen field columns; the keys are numbered anew on loading.
        QCOMPARE(column(again->finalSet(), kIndexKeyColumn),
                 (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s}));
        QVERIFY(!again->IsModified());
        QVERIFY(!again->isUndoAvailable());
        QVERIFY(again->preliminarySet().isEmpty());
        QCOMPARE(again->title(), u"rich.lmx"_s);
        // Saving the loaded set must give the same bytes, which also covers anything the checks
        // above do not compare.
        QCOMPARE(saveBytes(*again), bytes);
        QVERIFY(ui.messages.isEmpty());
    }

    // Records added in one go share their date; read back they share it again, as do the
    // repeated values of a field past the first thousand records, and every value is intact.
    void equalValuesShareOneCopyAfterLoading()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QStringList places{u"Москва"_s, u"Тверь"_s, QString(), u"Псков"_s};
        setUpFinalSet(*doc, [&](FinalSetChange& change) {
            for (int i = 0; i < 3000; ++i) {
                std::array<QString, kFieldCount> f;
                f[0] = u"photo%1.jpg"_s.arg(i);
                f[1] = places[i % places.size()];
                f[11] = u"25.12.2026"_s;
                change.set().appendFields(f);
            }
        });
        const QString path = program.path(u"added.lmx"_s);
        QVERIFY(doc->OnSaveDocument(path));
        auto again = program.newDocument(ui);
        QVERIFY(again->OnOpenDocument(path));
        const CRecordTable& loaded = again->finalSet();
        for (int f = 0; f < kFieldCount; ++f)
            QCOMPARE(column(loaded, f), column(doc->finalSet(), f));
        for (qsizetype i : {qsizetype(1), qsizetype(1500), qsizetype(2999)}) {
            QCOMPARE(loaded.field(11, i).constData(), loaded.field(11, 0).constData());
            QCOMPARE(loaded.field(1, 4 * (i / 4)).constData(), loaded.field(1, 0).constData());
        }
        QVERIFY(loaded.field(0, 1).constData() != loaded.field(0, 0).constData());
        // The fields nobody filled hold one shared list of nulls between them.
        for (int f : {2, 3, 10, 12})
            QCOMPARE(std::as_const(loaded).column(f).constData(),
                     std::as_const(loaded).column(4).constData());
        setFinalField(*again, 11, 1, u"26.12.2026"_s);
        setFinalField(*again, 3, 1, u"Псков"_s);
        QCOMPARE(loaded.field(11, 0), u"25.12.2026"_s);
        QCOMPARE(loaded.field(11, 2), u"25.12.2026"_s);
        QVERIFY(loaded.field(2, 1).isNull());
        QVERIFY(loaded.field(4, 1).isNull());
        QCOMPARE(loaded.field(3, 1), u"Псков"_s);
    }

    void longStringPrefixes()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s});
        setFinalField(*doc, 12, 0, QString(300, u'x'));
        QByteArray bytes = saveBytes(*doc);
        QVERIFY(bytes.contains(QByteArray("\xff\x2c\x01", 3) + QByteArray(300, 'x')));
        setFinalField(*doc, 12, 0, QString(65534, u'y'));
        bytes = saveBytes(*doc);
        QVERIFY(
            bytes.contains(QByteArray("\xff\xff\xff\xfe\xff\x00\x00", 7) + QByteArray(65534, 'y')));
    }

    void manyRecordsUseTheLongCountPrefix()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        setUpFinalSet(*doc, [](FinalSetChange& change) {
            for (int c = 0; c < kColumnCount; ++c)
                change.set().column(c) = QStringList(70000, QString());
        });
        const QByteArray bytes = saveBytes(*doc);
        QCOMPARE(bytes.size(), 474 - 26 + 13 * (6 + 70000));
        QCOMPARE(bytes.mid(448, 6), QByteArray("\xff\xff\x70\x11\x01\x00", 6));
        SetFileArchive ar = SetFileArchive::forLoading(bytes);
        auto again = program.newDocument(ui);
        again->Serialize(ar);
        QVERIFY(!ar.failed());
        QCOMPARE(again->finalSet().recordCount(), 70000);
    }

    void filteredSetSavesTheWholeCatalogue()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QStringList names;
        for (int i = 0; i < 10; ++i)
            names.append(u"n%1"_s.arg(i));
        addRecords(*doc, names);
        // Shows three of the ten records, in an order other than the catalogue's, so saving the
        // shown set by mistake would change both the count and the order.
        filterTo(*doc, {7, 2, 5});
        const QString path = program.path(u"f.lmx"_s);
        QVERIFY(doc->OnSaveDocument(path));
        // Saving must not lift the filter or refill the final set in the open document.
        QVERIFY(doc->isFilterActive());
        QCOMPARE(doc->finalSet().recordCount(), 3);
        auto again = program.newDocument(ui);
        QVERIFY(again->OnOpenDocument(path));
        QCOMPARE(column(again->finalSet(), 0), names);
        QVERIFY(!again->isFilterActive());
    }

    // A set file in a folder copied off Windows, both named in cp1251: saved, replaced and
    // opened by their bytes, its title shown decoded.
    void setFileNamedNotInUtf8()
    {
        RawNameFolder raw;
        const QByteArray folder = "\xd4\xee\xf2\xee";       // "Фото"
        const QByteArray name = "\xcd\xe0\xe1\xee\xf0.lmx"; // "Набор.lmx"
        const QByteArray folderPath = raw.path().toUtf8() + '/' + folder;
        QCOMPARE(::mkdir(folderPath.constData(), 0700), 0);
        const QString path = fileNameFromBytes(folderPath + '/' + name);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s, u"b"_s});
        QVERIFY(doc->OnSaveDocument(path));
        QVERIFY(doc->OnSaveDocument(path)); // over the first one
        QCOMPARE(rawNamesIn(folderPath), QList<QByteArray>{name});
        auto again = program.newDocument(ui);
        QVERIFY(again->OnOpenDocument(path));
        QCOMPARE(column(again->finalSet(), 0), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(again->title(), u"Набор.lmx"_s);
        QVERIFY(ui.messages.isEmpty());
    }

    void zeroByteFileIsAnEmptySet()
    {
        TestProgram program;
        ScriptedUserInterface ui;
        const QString path = program.path(u"zero.lmx"_s);
        // No header at all, unlike the 474 bytes of a saved empty set; it opens silently with the
        // built-in settings.
        writeFile(path, {});
        auto doc = program.newDocument(ui);
        QVERIFY(doc->OnOpenDocument(path));
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(doc->finalSet().isEmpty());
        QVERIFY(!doc->IsModified());
        QCOMPARE(doc->settings(), SetSettings::builtinDefaults());
    }

    void everyTruncationFails()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fillRichSet(*doc);
        setFinalField(*doc, 10, 1, u"short"_s);
        const QByteArray bytes = saveBytes(*doc);
        for (qsizetype n = 1; n < bytes.size(); ++n) {
            SetFileArchive ar = SetFileArchive::forLoading(bytes.left(n));
            auto d = program.newDocument(ui);
            d->Serialize(ar);
            QVERIFY2(ar.failed(),
                     qPrintable(
                         u"a file cut to %1 of %2 bytes was accepted"_s.arg(n).arg(bytes.size())));
        }
    }

    void malformedFilesReportUnexpectedFormat_data()
    {
        QTest::addColumn<QString>("file");
        const QDir dir(QStringLiteral(LUMAREX_MALFORMED_DIR));
        const QStringList files = dir.entryList({u"*.lmx"_s}, QDir::Files, QDir::Name);
        // A missing or empty directory has to fail here instead of leaving the test without any
        // file to try.
        QVERIFY(!files.isEmpty());
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << dir.filePath(f);
    }
    void malformedFilesReportUnexpectedFormat()
    {
        QFETCH(QString, file);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QVERIFY(!doc->OnOpenDocument(file));
        QCOMPARE(ui.messageTexts(), QStringList{u"Unexpected file format."_s});
    }

    void trailingBytesAreIgnored()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s});
        const QString path = program.path(u"t.lmx"_s);
        // The added ff bytes would look like the start of a long length if anything were read past
        // the last column.
        writeFile(path, saveBytes(*doc) + QByteArray("\xff\xff\xff junk", 9));
        auto again = program.newDocument(ui);
        QVERIFY(again->OnOpenDocument(path));
        QCOMPARE(again->finalSet().recordCount(), 1);
    }

    void columnsOfDifferentCountsArePadded()
    {
        // Column 1 holds 2 records, column 2 three, the others one: column 1 decides.
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QByteArray bytes = saveBytes(*doc);
        // Cuts off the thirteen zero counts and keeps the header, so that hand-made columns can
        // follow it.
        bytes.chop(26);
        QByteArray cols;
        ArchiveWriter w(cols);
        w.writeStringArray({u"a"_s, u"b"_s});
        w.writeStringArray({u"1"_s, u"2"_s, u"3"_s});
        for (int c = 2; c < kFieldCount; ++c)
            w.writeStringArray({u"x"_s});
        SetFileArchive ar = SetFileArchive::forLoading(bytes + cols);
        auto again = program.newDocument(ui);
        again->Serialize(ar);
        QVERIFY(!ar.failed());
        // The second column loses its "3" and the one-entry columns gain an empty string, so that
        // each ends up with two entries and two keys.
        QCOMPARE(again->finalSet().recordCount(), 2);
        QCOMPARE(column(again->finalSet(), 1), (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(column(again->finalSet(), 5), (QStringList{u"x"_s, QString()}));
        QCOMPARE(column(again->finalSet(), kIndexKeyColumn), (QStringList{u"0"_s, u"1"_s}));
    }

    void paddingIsBoundedByTheFileSize_data()
    {
        QTest::addColumn<int>("first");  // empty strings in column 1
        QTest::addColumn<int>("others"); // empty strings in each other column
        QTest::addColumn<bool>("opens");
        // Only twelve strings have to be filled in, one for each other column, which is within
        // bounds.
        QTest::newRow("one short record in each other column") << 1000 << 999 << true;
        // 13 x 1000 records from about 1.5 KB: more than an even file of that size holds.
        QTest::newRow("column 1 alone") << 1000 << 0 << false;
    }
    // Padding costs no bytes in the file, so a long first column could demand far more records
    // than the file carries. In the second row 448 header bytes, 1002 for column 1 and 24 for
    // twelve zero counts make 1474 bytes, which would have to grow to 13000 strings.
    void paddingIsBoundedByTheFileSize()
    {
        QFETCH(int, first);
        QFETCH(int, others);
        QFETCH(bool, opens);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QByteArray bytes = saveBytes(*doc);
        bytes.chop(26);
        ArchiveWriter w(bytes);
        w.writeStringArray(QStringList(first, QString()));
        for (int c = 1; c < kFieldCount; ++c)
            w.writeStringArray(QStringList(others, QString()));
        const QString path = program.path(u"uneven.lmx"_s);
        writeFile(path, bytes);
        auto again = program.newDocument(ui);
        QCOMPARE(again->OnOpenDocument(path), opens);
        if (opens) {
            QCOMPARE(again->finalSet().recordCount(), first);
            QVERIFY(ui.messageTexts().isEmpty());
        } else {
            // A rejected file must not leave half-loaded records in the document.
            QCOMPARE(again->finalSet().recordCount(), 0);
            QCOMPARE(ui.messageTexts(), QStringList{u"Unexpected file format."_s});
        }
    }

    void missingFileIsReported()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString path = program.path(u"nothing.lmx"_s);
        QVERIFY(!doc->OnOpenDocument(path));
        // The message starts with the full path on a line of its own.
        QCOMPARE(ui.messageTexts(),
                 QStringList{path + u"\nCannot find this file.\nPlease verify that the "
                                    "correct path and file name are given."_s});
    }

    // A FIFO would block the opening for good, /dev/zero never end; a set file past the
    // ceiling is refused from its size, its bytes unread.
    void whatIsNoSetFileIsRefusedBeforeReading_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << u"fifo"_s;
        QTest::newRow("endless device") << u"device"_s;
        QTest::newRow("one byte past the ceiling") << u"large"_s;
    }

    void whatIsNoSetFileIsRefusedBeforeReading()
    {
        QFETCH(QString, kind);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QString path = program.path(u"set.lmx"_s);
        QString expected = u"«%1» не является обычным файлом."_s.arg(path);
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"device") {
            path = u"/dev/zero"_s;
            expected = u"«/dev/zero» не является обычным файлом."_s;
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(budget::kMaxSetFileBytes + 1)); // sparse: nothing is written
            expected = u"Файл «%1» слишком велик: допускается не более 512 МБ."_s.arg(path);
        }
        QVERIFY(!doc->OnOpenDocument(path));
        QCOMPARE(ui.messageTexts(), QStringList{expected});
        QVERIFY(doc->pathName().isEmpty());
    }

    void failedSaveKeepsTheOldFileAndTheModifiedMark_data()
    {
        QTest::addColumn<int>("records");
        // A set smaller than a stream buffer fails only when the buffer is written out.
        QTest::newRow("small set") << 40;
        QTest::newRow("large set") << 5000;
    }

    void failedSaveKeepsTheOldFileAndTheModifiedMark()
    {
        QFETCH(int, records);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"old"_s});
        const QString path = program.path(u"keep.lmx"_s);
        QVERIFY(doc->OnSaveDocument(path));
        const QByteArray old = readFile(path);

        // A file size limit above the old file and below the new one: the write fails.
        QStringList names;
        // Even the 40 records of the small row take more than the 1024 bytes allowed below.
        for (int i = 0; i < records; ++i)
            names.append(u"record number %1"_s.arg(i));
        addRecords(*doc, names);
        doc->SetModifiedFlag(true);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignoring it
        // lets the write return an error that the save can handle.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
        // afterwards.
        small.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool saved_ok = doc->OnSaveDocument(path);
        // Restored before any check, because a failing check returns from the test and would leave
        // the limit on the rest of the run.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        // Confirms the setup: the old file fits under the limit, so the failure comes from the new
        // content.
        QVERIFY(old.size() < 1024);
        QVERIFY(!saved_ok);
        QCOMPARE(ui.messageTexts(), QStringList{u"Failed to save document."_s});
        QVERIFY(doc->IsModified());
        QCOMPARE(readFile(path), old);
        QStringList files = QDir(program.dir.path()).entryList(QDir::Files);
        // The program's own settings file shares the directory and is not part of the question.
        files.removeAll(u"Lumarex.conf"_s);
        QCOMPARE(files, QStringList{u"keep.lmx"_s}); // no temporary file left behind

        // The same document has to save normally once the limit is lifted; the size then proves
        // that the new content was indeed over it.
        QVERIFY(doc->OnSaveDocument(path)); // with room again
        QVERIFY(readFile(path).size() > 1024);
    }

    void saveIntoMissingDirectoryFails()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        doc->SetModifiedFlag(true);
        QVERIFY(!doc->OnSaveDocument(program.path(u"no/such/dir/x.lmx"_s)));
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(doc->IsModified());
        // Every wait state begun during the save has to be ended on the failure path too.
        QCOMPARE(ui.waitDepth, 0);
    }
};

QTEST_GUILESS_MAIN(TestSetFile)
#include "tst_document_setfile.moc"
