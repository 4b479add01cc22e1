#include "SetOpsTestSupport.h"
#include "platform/Cp1251.h"
#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"
#include "setops/Adding.h"
#include "setops/FromDirRequest.h"
#include "setops/Reform.h"
#include "setops/Scan.h"
#include "support/DocumentFixture.h"
#include "support/RawFileNames.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictureNames_data();
    void pictureNames();
    void scanEntersPicturesInOrder();
    void additionalExtensionIsUpperCasedAfterComparison();
    void unlistableDirectory_data();
    void unlistableDirectory();
    void sortMatchesOneByOneInsertion();
    void moreThanLimitKeepsAllAndWarnsOnce();
    void clearPreliminary();
    void reformAppendsListedNames();
    void reformCancelKeepsEverything();
    void modernFormatsExtendTheScan();
    void namesNotInUtf8AreListedAddedAndSaved();
    void specialFilesAreNotListed();
    void cp1251FolderIsFoundByItsSpelling();
};

namespace {

// Creates an empty file. QVERIFY2 returns only from this helper on failure, so the calling test is
// marked as failed but goes on to its next statement.
void touch(const QDir& dir, const QString& name)
{
    QFile file(dir.filePath(name));
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(name));
}

} // namespace

// The column "compared" records whether the additional extension was consulted at all. A built-in
// extension settles the matter first, so those rows expect false; the scan relies on this to
// decide whether to rewrite the setting.
void TestScan::pictureNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<bool>("compared");
    const QString rle = u".RLE"_s;
    QTest::newRow("upper case jpg") << u"PHOTO.JPG"_s << rle << true << false;
    QTest::newRow("jpeg") << u"photo.jpeg"_s << rle << true << false;
    QTest::newRow("JFIF") << u"x.JFIF"_s << rle << true << false;
    // Only the end of the name counts, so a picture extension in the middle does not help.
    QTest::newRow("jpg.txt") << u"photo.jpg.txt"_s << rle << false << true;
    QTest::newRow("whole name is the extension") << u".bmp"_s << rle << true << false;
    QTest::newRow("every four-letter one") << u"a.cur"_s << rle << true << false;
    QTest::newRow("jpe") << u"a.JPE"_s << rle << true << false;
    // The dot is part of the built-in extensions: the last four characters have to be ".bmp", and
    // "abmp" is not that.
    QTest::newRow("no dot") << u"abmp"_s << rle << false << true;
    QTest::newRow("additional with dot") << u"scan.rle"_s << rle << true << true;
    // The additional extension is a plain suffix without any rule about dots, so "rle" fits
    // "scanrle".
    QTest::newRow("additional without dot") << u"scanrle"_s << u"rle"_s << true << true;
    // A name shorter than the extension cannot end in it, and the comparison is skipped; "a" has
    // one character against three.
    QTest::newRow("additional too short to compare") << u"a"_s << u"rle"_s << false << false;
    // Extensions of one character or none are ignored even if the name ends in them. An empty one
    // would otherwise fit every name.
    QTest::newRow("one-character extension adds nothing") << u"x"_s << u"x"_s << false << false;
    QTest::newRow("empty extension adds nothing") << u"file"_s << QString() << false << false;
    QTest::newRow("Cyrillic extension folds") << u"снимок.ФОТ"_s << u".фот"_s << true << true;
    QTest::newRow("short name") << u"a"_s << rle << false << false;
}

void TestScan::pictureNames()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(bool, entered);
    QFETCH(bool, compared);
    // Starts as false so that a call which does not touch the flag reads as "not compared".
    bool wasCompared = false;
    QCOMPARE(isPictureName(name, extension, &wasCompared), entered);
    QCOMPARE(wasCompared, compared);
}

void TestScan::scanEntersPicturesInOrder()
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    for (const QString& name :
         {u"b.png"_s, u"A.gif"_s, u"c.bmp"_s, u"notes.txt"_s, u".bmp"_s, u"ab.jpg"_s, u"a_b.jpg"_s})
        touch(dir, name);
    // A directory is skipped although its name ends in .jpg, while a link to a picture file is
    // entered like the file itself.
    QVERIFY(dir.mkdir(u"folder.jpg"_s));
    QVERIFY(QFile::link(dir.filePath(u"b.png"_s), dir.filePath(u"link.png"_s)));

    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    const QString before = QDir::currentPath();
    QVERIFY(scanChosenDirectory(*doc, tmp.path()));
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(doc->currentDirectory(), tmp.path() + u'/');
    // The order is that of lower-cased code page values: '.' (0x2E) leads, and a_b.jpg precedes
    // ab.jpg because '_' (0x5F) is below 'b' (0x62).
    QCOMPARE(columnOf(doc->preliminarySet(), FieldName),
             (QStringList{u".bmp"_s, u"A.gif"_s, u"a_b.jpg"_s, u"ab.jpg"_s, u"b.png"_s, u"c.bmp"_s,
                          u"link.png"_s}));
    QCOMPARE(doc->preliminarySet().field(FieldImageFile, 1), tmp.path() + u"/A.gif"_s);
    // Apart from name and path a scan fills nothing in; the range covers the fields from
    // FieldUser1 to FieldDateEntered.
    for (int f = FieldUser1; f <= FieldDateEntered; ++f)
        QVERIFY(doc->preliminarySet().field(f, 0).isEmpty());
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(ui.waitDepth, 0);
}

void TestScan::additionalExtensionIsUpperCasedAfterComparison()
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    touch(dir, u"scanrle"_s);
    touch(dir, u"a.jpg"_s);
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    doc->settings().set(StrSetting::gsDop1, u"rle"_s);
    QVERIFY(scanChosenDirectory(*doc, tmp.path()));
    // The lower-case "rle" found scanrle and was changed to "RLE" afterwards, so the folding
    // comparison does not depend on how the setting is written.
    QCOMPARE(columnOf(doc->preliminarySet(), FieldName), (QStringList{u"a.jpg"_s, u"scanrle"_s}));
    QCOMPARE(doc->settings().get(StrSetting::gsDop1), u"RLE"_s);

    // Only pictures with built-in extensions: the extension is never compared.
    QVERIFY(QFile::remove(dir.filePath(u"scanrle"_s)));
    // The first scan left "RLE" in the setting. It has to be lower case again, or the check below
    // could not tell an untouched value from a rewritten one.
    doc->settings().set(StrSetting::gsDop1, u"rle"_s);
    QVERIFY(ScanDirectory(*doc));
    QCOMPARE(doc->settings().get(StrSetting::gsDop1), u"rle"_s);
}

void TestScan::unlistableDirectory_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("missing") << u"/nonexistent/lumarex"_s;
    QTest::newRow("empty text") << QString();
    QTest::newRow("a file") << QString::fromUtf8(LUMAREX_SOURCE_DIR "/README.md");
}

void TestScan::unlistableDirectory()
{
    QFETCH(QString, directory);
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    // An entry from before the scan shows that a failed listing still empties the set instead of
    // leaving old pictures under a new directory.
    AppendPreliminaryEntry(*doc, u"old.jpg"_s, u"/old/old.jpg"_s);
    QVERIFY(!scanChosenDirectory(*doc, directory));
    QVERIFY(doc->preliminarySet().isEmpty());
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(ui.waitDepth, 0);
}

// Entering names one at a time is the reference, and sorting the whole list must give the same
// result. That includes the order of names that differ only in case, which a sort that does not
// keep equal names in place would get wrong.
void TestScan::sortMatchesOneByOneInsertion()
{
    const QStringList pieces{u"a"_s, u"A"_s, u"б"_s, u"Б"_s, u"_"_s,
                             u"ё"_s, u"Ё"_s, u"."_s, u"é"_s, u"1"_s};
    // A fixed seed makes the rounds repeat exactly, so a failure can be reproduced.
    QRandomGenerator random(31);
    for (int round = 0; round < 200; ++round) {
        QStringList arrival;
        // The upper bound is exclusive: 0 to 29 names of 0 to 3 pieces each. Empty lists and
        // repeated names such as ".jpg" are therefore within reach.
        const int n = random.bounded(0, 30);
        for (int i = 0; i < n; ++i) {
            QString name;
            const int length = random.bounded(0, 4);
            for (int k = 0; k < length; ++k)
                name += pick(random, pieces);
            arrival.append(name + u".jpg"_s);
        }
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        for (const QString& name : std::as_const(arrival))
            InsertPreliminaryEntry(*doc, name, u'/' + name);
        QStringList sorted = arrival;
        sortPictureNames(sorted);
        QCOMPARE(sorted, columnOf(doc->preliminarySet(), FieldName));
        // The reference walks; check its result is what the words say as well.
        for (qsizetype i = 1; i < sorted.size(); ++i)
            QVERIFY(cp1251::compareNoCase(sorted.at(i - 1), sorted.at(i)) <= 0);
    }
}

void TestScan::moreThanLimitKeepsAllAndWarnsOnce()
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    // Running up to and including the limit creates one file more than it, the smallest number
    // that must bring the warning.
    for (int i = 0; i <= kRecordLimit; ++i)
        touch(dir, u"%1.jpg"_s.arg(i));
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    QVERIFY(scanChosenDirectory(*doc, tmp.path()));
    // The excess record is kept in the set although the message speaks of showing the first 30000.
    QCOMPARE(doc->preliminarySet().recordCount(), qsizetype(kRecordLimit + 1));
    QCOMPARE(ui.messageTexts(),
             QStringList{u"Найдено более 30000 изображений.\nБудут показаны первые 30000."_s});
}

void TestScan::clearPreliminary()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    doc->currentDirectory() = u"/pics/"_s;
    AppendPreliminaryEntry(*doc, u"a.jpg"_s, u"/pics/a.jpg"_s);
    ClearPreliminary(*doc);
    QVERIFY(doc->preliminarySet().isEmpty());
    QVERIFY(doc->currentDirectory().isEmpty());
    // With the final set empty, clearing redraws all views; once the final set holds a record,
    // only the preliminary pane is redrawn.
    QCOMPARE(ui.redraws, QList<Redraw>{Redraw::AllViews});
    addRecordsWith(*doc, 0, {u"x"_s});
    ClearPreliminary(*doc);
    QCOMPARE(ui.redraws.last(), Redraw::PreliminaryPane);
}

void TestScan::reformAppendsListedNames()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    doc->currentDirectory() = u"/old/"_s;
    QString shownDirectory, shownExtension;
    // Plays the user: it first notes what the dialog was opened with, then fills in the answer.
    // Casting to a reference throws std::bad_cast if some other dialog is requested.
    ui.onDialog([&](DialogRequest& r) {
        auto& request = dynamic_cast<FromDirRequest&>(r);
        shownDirectory = request.directory;
        shownExtension = request.additionalExtension;
        request.directory = u" /pics "_s;
        request.names = {u"A.png"_s, u"b.gif"_s, u"z.jpg"_s};
        return true;
    });
    QVERIFY(ReformFromDirectory(*doc));
    QCOMPARE(shownDirectory, u"/old/"_s);
    QCOMPARE(shownExtension, u".RLE"_s);
    // The directory " /pics " is trimmed and given its closing slash, which lets paths be built by
    // appending the name.
    QCOMPARE(doc->currentDirectory(), u"/pics/"_s);
    QCOMPARE(columnOf(doc->preliminarySet(), FieldName),
             (QStringList{u"A.png"_s, u"b.gif"_s, u"z.jpg"_s}));
    QCOMPARE(doc->preliminarySet().field(FieldImageFile, 2), u"/pics/z.jpg"_s);
}

void TestScan::reformCancelKeepsEverything()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    doc->currentDirectory() = u"/old/"_s;
    AppendPreliminaryEntry(*doc, u"a.jpg"_s, u"/old/a.jpg"_s);
    // The request is edited before the refusal, so the test shows that a cancelled dialog's values
    // are dropped and not merely absent.
    ui.onDialog([](DialogRequest& r) {
        dynamic_cast<FromDirRequest&>(r).directory = u"/new"_s;
        return false;
    });
    QVERIFY(!ReformFromDirectory(*doc));
    QCOMPARE(doc->currentDirectory(), u"/old/"_s);
    QCOMPARE(doc->preliminarySet().recordCount(), qsizetype(1));
}

void TestScan::modernFormatsExtendTheScan()
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    // Listed in the order a scan yields, because the list is reused below as the start of the
    // expected result. Both letter cases appear.
    const QStringList modern{u"a.heic"_s, u"b.HEIF"_s, u"c.avif"_s, u"d.webp"_s, u"e.CR2"_s,
                             u"f.nef"_s,  u"g.arw"_s,  u"h.dng"_s,  u"i.ORF"_s,  u"j.rw2"_s};
    for (const QString& name : modern)
        touch(dir, name);
    // Controls for both scans: k.jpg is built in, n.rle needs the additional extension, and
    // l.heic.txt and m.cr3 stay out with the setting on or off.
    for (const QString& name : {u"k.jpg"_s, u"l.heic.txt"_s, u"m.cr3"_s, u"n.rle"_s})
        touch(dir, name);

    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    doc->settings().set(StrSetting::gsDop1, u".rle"_s);
    QVERIFY(scanChosenDirectory(*doc, tmp.path()));
    QCOMPARE(columnOf(doc->preliminarySet(), FieldName), (QStringList{u"k.jpg"_s, u"n.rle"_s}));

    // Written to the store while the document is open; the next scan has to pick it up without
    // reopening anything.
    program.store.writeInt(u"giDop3"_s, 1);
    // The scan above upper-cased the extension, so it is put back for the check that follows.
    doc->settings().set(StrSetting::gsDop1, u".rle"_s);
    QVERIFY(ScanDirectory(*doc));
    const QStringList expected = modern + QStringList{u"k.jpg"_s, u"n.rle"_s};
    QCOMPARE(columnOf(doc->preliminarySet(), FieldName), expected);
    // The additional extension is compared, and so upper-cased, as without the setting.
    QCOMPARE(doc->settings().get(StrSetting::gsDop1), u".RLE"_s);

    // The dialog that lists a directory for the preliminary set lists by the same rule.
    bool offered = false;
    ui.onDialog([&offered](DialogRequest& r) {
        offered = dynamic_cast<FromDirRequest&>(r).modernFormats;
        return false;
    });
    QVERIFY(!ReformFromDirectory(*doc));
    QVERIFY(offered);
    std::optional<QStringList> listed = listPictureNames(tmp.path(), QString(), nullptr, true);
    QVERIFY(listed);
    // The empty additional extension leaves n.rle out, so the ten modern names and k.jpg make 11.
    QCOMPARE(listed->size(), modern.size() + 1);
}

// A folder copied off a Windows disk: its cp1251 names are listed, shown decoded, sorted among
// the Cyrillic names, and the set file keeps their bytes.
void TestScan::namesNotInUtf8AreListedAddedAndSaved()
{
    RawNameFolder folder;
    const QList<QByteArray> onDisk{kCp1251Holiday,  kUndecodable,      "b.jpg",       "Яблоко.jpg",
                                   "tab\tname.gif", "line\nbreak.png", "\xce\xf2.txt"};
    for (const QByteArray& name : onDisk)
        QVERIFY2(writeRawNamed(folder.path(), name), name.constData());

    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    QVERIFY(scanChosenDirectory(*doc, folder.path()));
    const CRecordTable& entries = doc->preliminarySet();
    QCOMPARE(columnOf(entries, FieldName),
             (QStringList{u"\\x98\\xFF-scan.png"_s, u"b.jpg"_s, u"line\nbreak.png"_s,
                          u"tab\tname.gif"_s, u"Отпуск.bmp"_s, u"Яблоко.jpg"_s}));
    const QList<QByteArray> expectedBytes{kUndecodable,    "b.jpg",        "line\nbreak.png",
                                          "tab\tname.gif", kCp1251Holiday, "Яблоко.jpg"};
    const QByteArray prefix = folder.path().toUtf8() + '/';
    for (qsizetype i = 0; i < entries.recordCount(); ++i) {
        QCOMPARE(fileNameToBytes(entries.field(FieldImageFile, i)), prefix + expectedBytes.at(i));
        QVERIFY(fileStatus(entries.field(FieldImageFile, i)));
    }

    // Added, saved and opened again: the same strings, the same bytes, the files found.
    QVERIFY(OnAddAll(*doc));
    QCOMPARE(columnOf(doc->finalSet(), FieldName), columnOf(entries, FieldName));
    const QString setFile = program.path(u"old photos.lmx"_s);
    QVERIFY(doc->OnSaveDocument(setFile));
    QFile saved(setFile);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The wide form of the set file: U+F7CE U+F7F2 in UTF-16LE.
    QVERIFY(saved.readAll().contains(QByteArray("\xce\xf7\xf2\xf7", 4)));
    auto again = program.newDocument(ui);
    QVERIFY(again->OnOpenDocument(setFile));
    QCOMPARE(columnOf(again->finalSet(), FieldImageFile), columnOf(entries, FieldImageFile));
    QCOMPARE(fileNameToBytes(again->finalSet().field(FieldImageFile, 4)), prefix + kCp1251Holiday);

    // The relative form takes the file's own bytes, not the name shown.
    doc->settings().set(IntSetting::giDop1, 1);
    doc->settings().set(StrSetting::gsDop2, u"Images\\"_s);
    ui.answer(Answer::Yes); // added once more
    QVERIFY(OnAddSelected(*doc, 4));
    QCOMPARE(fileNameToBytes(doc->finalSet().field(FieldImageFile, 6)),
             QByteArray("Images\\") + kCp1251Holiday);
}

void TestScan::specialFilesAreNotListed()
{
    RawNameFolder folder;
    QVERIFY(writeRawNamed(folder.path(), "real.png"));
    const QByteArray fifo = folder.path().toUtf8() + "/pipe.png";
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray link = folder.path().toUtf8() + "/\xce\xf2-link.png";
    QCOMPARE(::symlink("real.png", link.constData()), 0);
    const QByteArray broken = folder.path().toUtf8() + "/broken.png";
    QCOMPARE(::symlink("nowhere.png", broken.constData()), 0);
    const std::optional<QStringList> names = listPictureNames(folder.path(), QString());
    QVERIFY(names);
    QStringList sorted = *names;
    sorted.sort();
    QCOMPARE(sorted, (QStringList{u"real.png"_s, fileNameFromBytes("\xce\xf2-link.png")}));
}

// A folder of a Windows archive, typed in Cyrillic into the directory bar.
void TestScan::cp1251FolderIsFoundByItsSpelling()
{
    RawNameFolder root;
    const QByteArray photos = root.path().toUtf8() + "/\xd4\xee\xf2\xee"; // "Фото"
    QCOMPARE(::mkdir(photos.constData(), 0700), 0);
    const QByteArray summer = photos + "/\xcb\xe5\xf2\xee"; // "Лето"
    QCOMPARE(::mkdir(summer.constData(), 0700), 0);
    QVERIFY(writeRawNamed(summer, kCp1251Holiday));
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    QVERIFY(scanChosenDirectory(*doc, root.path() + u"/Фото/Лето"_s));
    QCOMPARE(fileNameToBytes(doc->currentDirectory()), summer + '/');
    QCOMPARE(displayedFileName(doc->currentDirectory()), root.path() + u"/Фото/Лето/"_s);
    QCOMPARE(columnOf(doc->preliminarySet(), FieldName), QStringList{u"Отпуск.bmp"_s});
    QVERIFY(!scanChosenDirectory(*doc, root.path() + u"/Фото/Зима"_s));
}

QTEST_GUILESS_MAIN(TestScan)
#include "tst_setops_scan.moc"
