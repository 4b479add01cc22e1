#include "SetOpsTestSupport.h"
#include "platform/Cp1251.h"
#include "setops/FromDirRequest.h"
#include "setops/Reform.h"
#include "setops/Scan.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;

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
};

namespace {

void touch(const QDir& dir, const QString& name)
{
    QFile file(dir.filePath(name));
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(name));
}

} // namespace

void TestScan::pictureNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<bool>("compared");
    const QString rle = QStringLiteral(".RLE");
    QTest::newRow("upper case jpg") << QStringLiteral("PHOTO.JPG") << rle << true << false;
    QTest::newRow("jpeg") << QStringLiteral("photo.jpeg") << rle << true << false;
    QTest::newRow("JFIF") << QStringLiteral("x.JFIF") << rle << true << false;
    QTest::newRow("jpg.txt") << QStringLiteral("photo.jpg.txt") << rle << false << true;
    QTest::newRow("whole name is the extension") << QStringLiteral(".bmp") << rle << true << false;
    QTest::newRow("every four-letter one") << QStringLiteral("a.cur") << rle << true << false;
    QTest::newRow("jpe") << QStringLiteral("a.JPE") << rle << true << false;
    QTest::newRow("no dot") << QStringLiteral("abmp") << rle << false << true;
    QTest::newRow("additional with dot") << QStringLiteral("scan.rle") << rle << true << true;
    QTest::newRow("additional without dot")
        << QStringLiteral("scanrle") << QStringLiteral("rle") << true << true;
    QTest::newRow("additional too short to compare")
        << QStringLiteral("a") << QStringLiteral("rle") << false << false;
    QTest::newRow("one-character extension adds nothing")
        << QStringLiteral("x") << QStringLiteral("x") << false << false;
    QTest::newRow("empty extension adds nothing")
        << QStringLiteral("file") << QString() << false << false;
    QTest::newRow("Cyrillic extension folds")
        << QStringLiteral("снимок.ФОТ") << QStringLiteral(".фот") << true << true;
    QTest::newRow("short name") << QStringLiteral("a") << rle << false << false;
}

void TestScan::pictureNames()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(bool, entered);
    QFETCH(bool, compared);
    bool wasCompared = false;
    QCOMPARE(isPictureName(name, extension, &wasCompared), entered);
    QCOMPARE(wasCompared, compared);
}

void TestScan::scanEntersPicturesInOrder()
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    for (const QString& name :
         {QStringLiteral("b.png"), QStringLiteral("A.gif"), QStringLiteral("c.bmp"),
          QStringLiteral("notes.txt"), QStringLiteral(".bmp"), QStringLiteral("ab.jpg"),
          QStringLiteral("a_b.jpg")})
        touch(dir, name);
    QVERIFY(dir.mkdir(QStringLiteral("folder.jpg")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("b.png")),
                        dir.filePath(QStringLiteral("link.png"))));

    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    const QString before = QDir::currentPath();
    QVERIFY(scanChosenDirectory(*doc, tmp.path()));
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(doc->currentDirectory(), tmp.path() + u'/');
    QCOMPARE(
        columnOf(doc->preliminarySet(), FieldName),
        (QStringList{QStringLiteral(".bmp"), QStringLiteral("A.gif"), QStringLiteral("a_b.jpg"),
                     QStringLiteral("ab.jpg"), QStringLiteral("b.png"), QStringLiteral("c.bmp"),
                     QStringLiteral("link.png")}));
    QCOMPARE(doc->preliminarySet().field(FieldImageFile, 1), tmp.path() + QStringLiteral("/A.gif"));
    for (int f = FieldUser1; f <= FieldDateEntered; ++f)
        QVERIFY(doc->preliminarySet().field(f, 0).isEmpty());
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(ui.waitDepth, 0);
}

void TestScan::additionalExtensionIsUpperCasedAfterComparison()
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    touch(dir, QStringLiteral("scanrle"));
    touch(dir, QStringLiteral("a.jpg"));
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    doc->settings().set(StrSetting::gsDop1, QStringLiteral("rle"));
    QVERIFY(scanChosenDirectory(*doc, tmp.path()));
    QCOMPARE(columnOf(doc->preliminarySet(), FieldName),
             (QStringList{QStringLiteral("a.jpg"), QStringLiteral("scanrle")}));
    QCOMPARE(doc->settings().get(StrSetting::gsDop1), QStringLiteral("RLE"));

    // Only pictures with built-in extensions: the extension is never compared.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("scanrle"))));
    doc->settings().set(StrSetting::gsDop1, QStringLiteral("rle"));
    QVERIFY(ScanDirectory(*doc));
    QCOMPARE(doc->settings().get(StrSetting::gsDop1), QStringLiteral("rle"));
}

void TestScan::unlistableDirectory_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/lumarex");
    QTest::newRow("empty text") << QString();
    QTest::newRow("a file") << QString::fromUtf8(LUMAREX_SOURCE_DIR "/README.md");
}

void TestScan::unlistableDirectory()
{
    QFETCH(QString, directory);
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    AppendPreliminaryEntry(*doc, QStringLiteral("old.jpg"), QStringLiteral("/old/old.jpg"));
    QVERIFY(!scanChosenDirectory(*doc, directory));
    QVERIFY(doc->preliminarySet().isEmpty());
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(ui.waitDepth, 0);
}

void TestScan::sortMatchesOneByOneInsertion()
{
    const QStringList pieces{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("б"),
                             QStringLiteral("Б"), QStringLiteral("_"), QStringLiteral("ё"),
                             QStringLiteral("Ё"), QStringLiteral("."), QStringLiteral("é"),
                             QStringLiteral("1")};
    QRandomGenerator random(31);
    for (int round = 0; round < 200; ++round) {
        QStringList arrival;
        const int n = random.bounded(0, 30);
        for (int i = 0; i < n; ++i) {
            QString name;
            const int length = random.bounded(0, 4);
            for (int k = 0; k < length; ++k)
                name += pick(random, pieces);
            arrival.append(name + QStringLiteral(".jpg"));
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
    for (int i = 0; i <= kRecordLimit; ++i)
        touch(dir, QStringLiteral("%1.jpg").arg(i));
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    QVERIFY(scanChosenDirectory(*doc, tmp.path()));
    QCOMPARE(doc->preliminarySet().recordCount(), qsizetype(kRecordLimit + 1));
    QCOMPARE(ui.messageTexts(),
             QStringList{
                 QStringLiteral("Найдено более 30000 изображений.\nБудут показаны первые 30000.")});
}

void TestScan::clearPreliminary()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    doc->currentDirectory() = QStringLiteral("/pics/");
    AppendPreliminaryEntry(*doc, QStringLiteral("a.jpg"), QStringLiteral("/pics/a.jpg"));
    ClearPreliminary(*doc);
    QVERIFY(doc->preliminarySet().isEmpty());
    QVERIFY(doc->currentDirectory().isEmpty());
    QCOMPARE(ui.redraws, QList<Redraw>{Redraw::AllViews});
    addRecordsWith(*doc, 0, {QStringLiteral("x")});
    ClearPreliminary(*doc);
    QCOMPARE(ui.redraws.last(), Redraw::PreliminaryPane);
}

void TestScan::reformAppendsListedNames()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    doc->currentDirectory() = QStringLiteral("/old/");
    QString shownDirectory, shownExtension;
    ui.onDialog([&](DialogRequest& r) {
        auto& request = dynamic_cast<FromDirRequest&>(r);
        shownDirectory = request.directory;
        shownExtension = request.additionalExtension;
        request.directory = QStringLiteral(" /pics ");
        request.names = {QStringLiteral("A.png"), QStringLiteral("b.gif"), QStringLiteral("z.jpg")};
        return true;
    });
    QVERIFY(ReformFromDirectory(*doc));
    QCOMPARE(shownDirectory, QStringLiteral("/old/"));
    QCOMPARE(shownExtension, QStringLiteral(".RLE"));
    QCOMPARE(doc->currentDirectory(), QStringLiteral("/pics/"));
    QCOMPARE(
        columnOf(doc->preliminarySet(), FieldName),
        (QStringList{QStringLiteral("A.png"), QStringLiteral("b.gif"), QStringLiteral("z.jpg")}));
    QCOMPARE(doc->preliminarySet().field(FieldImageFile, 2), QStringLiteral("/pics/z.jpg"));
}

void TestScan::reformCancelKeepsEverything()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    doc->currentDirectory() = QStringLiteral("/old/");
    AppendPreliminaryEntry(*doc, QStringLiteral("a.jpg"), QStringLiteral("/old/a.jpg"));
    ui.onDialog([](DialogRequest& r) {
        dynamic_cast<FromDirRequest&>(r).directory = QStringLiteral("/new");
        return false;
    });
    QVERIFY(!ReformFromDirectory(*doc));
    QCOMPARE(doc->currentDirectory(), QStringLiteral("/old/"));
    QCOMPARE(doc->preliminarySet().recordCount(), qsizetype(1));
}

void TestScan::modernFormatsExtendTheScan()
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    const QStringList modern{QStringLiteral("a.heic"), QStringLiteral("b.HEIF"),
                             QStringLiteral("c.avif"), QStringLiteral("d.webp"),
                             QStringLiteral("e.CR2"),  QStringLiteral("f.nef"),
                             QStringLiteral("g.arw"),  QStringLiteral("h.dng"),
                             QStringLiteral("i.ORF"),  QStringLiteral("j.rw2")};
    for (const QString& name : modern)
        touch(dir, name);
    for (const QString& name : {QStringLiteral("k.jpg"), QStringLiteral("l.heic.txt"),
                                QStringLiteral("m.cr3"), QStringLiteral("n.rle")})
        touch(dir, name);

    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    doc->settings().set(StrSetting::gsDop1, QStringLiteral(".rle"));
    QVERIFY(scanChosenDirectory(*doc, tmp.path()));
    QCOMPARE(columnOf(doc->preliminarySet(), FieldName),
             (QStringList{QStringLiteral("k.jpg"), QStringLiteral("n.rle")}));

    program.store.writeInt(QStringLiteral("giDop3"), 1);
    doc->settings().set(StrSetting::gsDop1, QStringLiteral(".rle"));
    QVERIFY(ScanDirectory(*doc));
    const QStringList expected =
        modern + QStringList{QStringLiteral("k.jpg"), QStringLiteral("n.rle")};
    QCOMPARE(columnOf(doc->preliminarySet(), FieldName), expected);
    // The additional extension is compared, and so upper-cased, as without the setting.
    QCOMPARE(doc->settings().get(StrSetting::gsDop1), QStringLiteral(".RLE"));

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
    QCOMPARE(listed->size(), modern.size() + 1);
}

QTEST_GUILESS_MAIN(TestScan)
#include "tst_setops_scan.moc"
