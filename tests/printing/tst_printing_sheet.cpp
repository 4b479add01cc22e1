// The contact sheet's page routine, checked by what it draws where on a recording device.
#include "RecordingDevice.h"

#include "document/SetSettings.h"
#include "printing/ContactSheet.h"
#include "printing/SheetPrinting.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;
using lmx::test::RecordingDevice;

namespace {

// Pictures named "WxH" are that large; any other name cannot be decoded. The sides asked
// for are kept.
class SizedPictures : public SheetPictures
{
public:
    // One entry for each call of take, in call order, so a test can check both how often and how
    // large pictures were asked for.
    QList<int> sides;
    SheetPicture take(const SheetPictureRequest& request) override
    {
        // Noted before the name is parsed, so requests that end in failure are counted too.
        sides.append(request.side);
        // "400x200" splits into two numbers, while "missing.jpg" has no x and stays one part. A
        // first part that is not a number converts to 0 and fails as well.
        const QStringList parts = request.path.split(u'x');
        if (parts.size() != 2 || parts[0].toInt() <= 0)
            return {};
        const QSize full(parts[0].toInt(), parts[1].toInt());
        // The pixels are cut to at most 8 x 8 and the full size is handed over beside them. A
        // 400x200 picture arrives as 8 x 8, so a drawn size of 178x89 can come only from the full
        // size, not from the image.
        QImage image(full.boundedTo(QSize(8, 8)), QImage::Format_RGB32);
        image.fill(Qt::gray);
        return {image, full};
    }
};

// Applies "name=value" pairs, separated by commas, on top of the built-in defaults; an empty
// string leaves the defaults. A value may hold further "=" signs but no comma. Integer settings
// are looked up before string ones, and an unknown name aborts the run, so a typing error in a row
// cannot pass unnoticed.
SetSettings settingsFrom(const QString& overrides)
{
    SetSettings s = SetSettings::builtinDefaults();
    for (const QString& pair : overrides.split(u',', Qt::SkipEmptyParts)) {
        const QString name = pair.section(u'=', 0, 0);
        const QString value = pair.section(u'=', 1);
        if (const auto i = intSettingByName(name))
            s.set(*i, value.toInt());
        else if (const auto t = strSettingByName(name))
            s.set(*t, value);
        else
            qFatal("no setting %s", qPrintable(name));
    }
    return s;
}

// Rows are numbered from 1 in their name and first two user fields. The array is created anew for
// each row, so columns not set here are empty strings. Column 10 is what the tests call field 11,
// and column 12 holds the picture's path.
CRecordTable records(int n, const QString& picture, const QString& field11 = {})
{
    CRecordTable t;
    for (int i = 1; i <= n; ++i) {
        std::array<QString, kFieldCount> f;
        f[0] = u"img%1.jpg"_s.arg(i);
        f[1] = u"a%1"_s.arg(i);
        f[2] = u"b%1"_s.arg(i);
        f[10] = field11;
        f[12] = picture;
        t.appendFields(f);
    }
    return t;
}

// The device has 100 dots per inch and the origin is zero, so the recorded coordinates can be read
// directly as sheet units. The units must be placed before paintPage draws, and the calls are
// copied out before the local device is destroyed.
QStringList drawPage(const ContactSheet& sheet, int page, SheetPictures& pictures)
{
    RecordingDevice device;
    QPainter painter(&device);
    placeSheetUnits(painter, QPointF(0, 0));
    sheet.paintPage(painter, page, pictures);
    painter.end();
    return device.engine.calls;
}

// "*" in an expected call stands for any number.
bool contains(const QStringList& calls, const QString& expected)
{
    // Escaping comes first and turns "*" into "\*", which the next line replaces by a number
    // pattern. In the other order the inserted pattern would itself be escaped. The rest of the
    // text, such as "%" and ".", is matched literally.
    QString pattern = QRegularExpression::escape(expected);
    pattern.replace(u"\\*"_s, u"-?\\d+"_s);
    // The whole call has to match, so an expected "text 19,188 img1" does not accept "text 19,188
    // img1.jpg".
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    for (const QString& c : calls)
        if (re.match(c).hasMatch())
            return true;
    return false;
}

QString repeated(QChar c, int n)
{
    return QString(n, c);
}

} // namespace

class TestSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void geometry_data();
    void geometry();
    void pageCount_data();
    void pageCount();
    void pagesToPrint_data();
    void pagesToPrint();
    void headerAndFooterCentred();
    void splitLongField_data();
    void splitLongField();
    void longTextsCutWhereThePrintableAreaEnds_data();
    void longTextsCutWhereThePrintableAreaEnds();
    void pictureResolution_data();
    void pictureResolution();
    void areaOnPaper_data();
    void areaOnPaper();
    void realFilesAndPrefetch();
};

// In each row "images" is the exact number of pictures on the page, while "expected" lists only
// some of the calls. The default grid is 4 across and 5 down on an area of 780 x 1080, or 1080 x
// 780 in landscape.
void TestSheet::geometry_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("field11");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("images");
    QTest::addColumn<QStringList>("expected");

    const QString x120 = repeated(u'x', 120);
    // The side is 1070 / 5 - 36 = 178, with 36 for three text lines of 12. Columns are 188 apart
    // and start at 10 + (770 - 4 * 188) / 2 = 19; rows are 214 apart. The last cell is therefore
    // at (19 + 3 * 188, 10 + 4 * 214) = (583, 866).
    QTest::newRow("defaults portrait")
        << QString() << false << 20 << u"500x500"_s << QString() << 1 << 20
        << QStringList{u"image 19,10 178x178"_s,     u"image 207,10 178x178"_s,
                       u"image 19,224 178x178"_s,    u"image 583,866 178x178"_s,
                       u"text 19,188 img1.jpg"_s,    u"text 19,200 Поле 1:  a1"_s,
                       u"text 19,212 Поле 2:  b1"_s, u"text 207,188 img2.jpg"_s,
                       u"text 19,402 img5.jpg"_s};
    // The footer takes 22 from the height: 1048 / 5 = 209, less 36 is 173. The 3 units left over
    // move the first row down by 1, to 11.
    QTest::newRow("footer on") << u"giPrAdv2=1"_s << false << 20 << u"500x500"_s << QString() << 1
                               << 20
                               << QStringList{u"image 29,11 173x173"_s, u"text 29,184 img1.jpg"_s,
                                              u"text *,1068 Стр. 1"_s};
    // The header takes the same 22 from the height, but above the cells, so the first row moves
    // from 11 to 33.
    QTest::newRow("header on") << u"giPrAdv1=1"_s << false << 4 << u"500x500"_s << QString() << 1
                               << 4
                               << QStringList{u"image 29,33 173x173"_s,
                                              u"text *,10 Текст колонтитула"_s};
    // With a height of 780 the side is 770 / 5 - 36 = 118. The four columns then fill 512 of 1070,
    // and half of the remaining 558 puts the first at 10 + 279 = 289.
    QTest::newRow("landscape") << QString() << true << 20 << u"500x500"_s << QString() << 1 << 20
                               << QStringList{u"image 289,10 118x118"_s, u"image 417,10 118x118"_s,
                                              u"image 289,164 118x118"_s,
                                              u"text 289,128 img1.jpg"_s};
    // Two full pages take 40 records, so page 3 starts with record 41 and shows 10 pictures.
    QTest::newRow("page 3 of 50 with its number")
        << u"giPrAdv2=1"_s << false << 50 << u"500x500"_s << QString() << 3 << 10
        << QStringList{u"text 29,184 img41.jpg"_s, u"text *,1068 Стр. 3"_s};
    // The "%1" and "&" of the user's text must come out unchanged, neither filled in with a number
    // nor taken as a shortcut mark.
    QTest::newRow("footer without page number")
        << u"giPrAdv2=1,giPrAdv7=0,gsPrAdv2=100% & %1"_s << false << 1 << u"500x500"_s << QString()
        << 1 << 1 << QStringList{u"text *,1068 100% & %1"_s};
    QTest::newRow("21 records: page 2 holds the last")
        << QString() << false << 21 << u"500x500"_s << QString() << 2 << 1
        << QStringList{u"image 19,10 178x178"_s, u"text 19,188 img21.jpg"_s};
    // The notice stands at the top left of the square, and the fields stay at 188 as if a picture
    // were there.
    QTest::newRow("picture that cannot be loaded")
        << QString() << false << 1 << u"missing.jpg"_s << QString() << 1 << 0
        << QStringList{u"text 19,10 Нет изображения"_s, u"text 19,188 img1.jpg"_s};
    // 400x200 is scaled by 178 / 400 to 178x89, and half of the free height, 44 after truncation,
    // is added to the top: 10 + 44 = 54.
    QTest::newRow("wide picture reduced and centred")
        << QString() << false << 1 << u"400x200"_s << QString() << 1 << 1
        << QStringList{u"image 19,54 178x89"_s, u"text 19,188 img1.jpg"_s};
    // A picture smaller than the square is centred without scaling: 19 + (178 - 100) / 2 = 58 and
    // 10 + (178 - 50) / 2 = 74.
    QTest::newRow("small picture kept at its size")
        << QString() << false << 1 << u"100x50"_s << QString() << 1 << 1
        << QStringList{u"image 58,74 100x50"_s};
    QTest::newRow("small picture stretched")
        << u"giPrint7=1"_s << false << 1 << u"100x50"_s << QString() << 1 << 1
        << QStringList{u"image 19,54 178x89"_s};
    QTest::newRow("tall picture") << QString() << false << 1 << u"200x400"_s << QString() << 1 << 1
                                  << QStringList{u"image 63,10 89x178"_s};
    // The crop is in percent of the picture: 25 from each side leaves 200x200 of 400x200, which
    // then fills the square.
    QTest::newRow("crop left and right")
        << u"giPrint2=25,giPrint3=25"_s << false << 1 << u"400x200"_s << QString() << 1 << 1
        << QStringList{u"image 19,10 178x178"_s};
    // Taking 40 percent off the top leaves 400x240. The width of 178 gives a height of 106.8, cut
    // to 106, and the top is 10 + (178 - 106) / 2 = 46.
    QTest::newRow("crop top") << u"giPrint1=40"_s << false << 1 << u"400x400"_s << QString() << 1
                              << 1 << QStringList{u"image 19,46 178x106"_s};
    // The text follows the picture rather than the square: the picture ends at 54 + 89 = 143, and
    // a gap of 2 gives 145.
    QTest::newRow("text from the picture's edge")
        << u"giPrAdv10=1"_s << false << 1 << u"400x200"_s << QString() << 1 << 1
        << QStringList{u"text 19,145 img1.jpg"_s, u"text 19,157 Поле 1:  a1"_s};
    QTest::newRow("text to the right")
        << u"giPrAdv6=1"_s << false << 1 << u"400x200"_s << QString() << 1 << 1
        << QStringList{u"text 203,10 img1.jpg"_s, u"text 203,22 Поле 1:  a1"_s};
    QTest::newRow("text to the right of the picture's edge")
        << u"giPrAdv6=1,giPrAdv10=1"_s << false << 1 << u"400x200"_s << QString() << 1 << 1
        << QStringList{u"text 202,54 img1.jpg"_s};
    // Without a picture there is no edge to follow, so the text falls back to the bottom of the
    // square, 10 + 178.
    QTest::newRow("text from the square when the picture is missing")
        << u"giPrAdv10=1"_s << false << 1 << u"missing"_s << QString() << 1 << 0
        << QStringList{u"text 19,188 img1.jpg"_s};
    QTest::newRow("field 1 without extension")
        << u"giPrint8=0"_s << false << 1 << u"500x500"_s << QString() << 1 << 1
        << QStringList{u"text 19,188 img1"_s};
    // 120 characters are split into three lines of 34 and one of 18, each 12 below the last.
    // giSelView11=0 leaves out the field's name.
    QTest::newRow("field 11 of 120 characters without blanks")
        << u"giPrintField1=0,giPrintField2=0,giPrintField3=0,giPrintField11=1,giSelView11=0"_s
        << false << 1 << u"500x500"_s << x120 << 1 << 1
        << QStringList{
               u"text 19,188 "_s + repeated(u'x', 34), u"text 19,200 "_s + repeated(u'x', 34),
               u"text 19,212 "_s + repeated(u'x', 34), u"text 19,224 "_s + repeated(u'x', 18)};
    QTest::newRow("field 11 with its name before the first line only")
        << u"giPrintField1=0,giPrintField2=0,giPrintField3=0,giPrintField11=1"_s << false << 1
        << u"500x500"_s << x120 << 1 << 1
        << QStringList{u"text 19,188 Поле 10:  "_s + repeated(u'x', 34),
                       u"text 19,200 "_s + repeated(u'x', 34)};
    // Field 12 has to start after the four lines of field 11, at 188 + 4 * 12 = 236. Its value is
    // empty here, yet its name is still printed.
    QTest::newRow("field 11 then field 12 below its lines")
        << u"giPrintField1=0,giPrintField2=0,giPrintField3=0,giPrintField11=1,giPrintField12=1,"
           "giSelView11=0,gsSelName12=Дата,giSelView12=1"_s
        << false << 1 << u"500x500"_s << x120 << 1 << 1 << QStringList{u"text 19,236 Дата:  "_s};
    // A single picture is limited to 760 x 1034 in portrait. At width 760 this one is 380 high,
    // and the text follows 2 below its edge: 10 + 380 + 2 = 392.
    QTest::newRow("one per sheet, wide picture")
        << u"giPrint5=1,giPrint6=1"_s << false << 1 << u"2000x1000"_s << QString() << 1 << 1
        << QStringList{u"image 10,10 760x380"_s, u"text 10,392 img1.jpg"_s};
    // Here the height is the limit: 1034 high gives a width of 517.
    QTest::newRow("one per sheet, tall picture")
        << u"giPrint5=1,giPrint6=1"_s << false << 1 << u"1000x2000"_s << QString() << 1 << 1
        << QStringList{u"image 10,10 517x1034"_s};
    QTest::newRow("one per sheet, small picture kept")
        << u"giPrint5=1,giPrint6=1"_s << false << 1 << u"300x200"_s << QString() << 1 << 1
        << QStringList{u"image 10,10 300x200"_s, u"text 10,212 img1.jpg"_s};
    // Within the area's width but taller than the landscape sheet: reduced as well.
    QTest::newRow("one per sheet, nearly square on landscape")
        << u"giPrint5=1,giPrint6=1"_s << true << 1 << u"1000x900"_s << QString() << 1 << 1
        << QStringList{u"image 10,10 815x734"_s};
    QTest::newRow("one per sheet with header")
        << u"giPrint5=1,giPrint6=1,giPrAdv1=1"_s << false << 1 << u"2000x1000"_s << QString() << 1
        << 1 << QStringList{u"image 10,32 760x380"_s};
    // Page 1 of an empty set still draws its header and footer, but no cell.
    QTest::newRow("empty set with header and footer")
        << u"giPrAdv1=1,giPrAdv2=1"_s << false << 0 << u"500x500"_s << QString() << 1 << 0
        << QStringList{u"text *,10 Текст колонтитула"_s, u"text *,1068 Стр. 1"_s};
}

void TestSheet::geometry()
{
    QFETCH(QString, settings);
    QFETCH(bool, landscape);
    QFETCH(int, count);
    QFETCH(QString, picture);
    QFETCH(QString, field11);
    QFETCH(int, page);
    QFETCH(int, images);
    QFETCH(QStringList, expected);

    const ContactSheet sheet(settingsFrom(settings), records(count, picture, field11), landscape);
    SizedPictures pictures;
    const QStringList calls = drawPage(sheet, page, pictures);
    // Each expected call may stand anywhere in the list, so the order of drawing is not checked.
    // On failure the message shows everything that was drawn.
    for (const QString& e : expected)
        QVERIFY2(contains(calls, e), qPrintable(e + u"\nnot among:\n"_s + calls.join(u'\n')));
    // Catches extra or lost pictures, which the partial list of expected calls would let through.
    QCOMPARE(calls.filter(QRegularExpression(u"^image "_s)).size(), images);
}

// The page count rounds up and is 1 even for an empty set. Whether that page is worth printing is
// a separate answer, which a header or a footer turns to true.
void TestSheet::pageCount_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("printable");
    QTest::newRow("20 on 4x5") << QString() << 20 << 1 << true;
    QTest::newRow("21 on 4x5") << QString() << 21 << 2 << true;
    QTest::newRow("30 on 4x5") << QString() << 30 << 2 << true;
    QTest::newRow("40 on 4x5") << QString() << 40 << 2 << true;
    QTest::newRow("3 on 1x1") << "giPrint5=1,giPrint6=1" << 3 << 3 << true;
    QTest::newRow("empty") << QString() << 0 << 1 << false;
    QTest::newRow("empty with header") << "giPrAdv1=1" << 0 << 1 << true;
    QTest::newRow("empty with footer") << "giPrAdv2=1" << 0 << 1 << true;
}

void TestSheet::pageCount()
{
    QFETCH(QString, settings);
    QFETCH(int, count);
    QFETCH(int, pages);
    QFETCH(bool, printable);
    const ContactSheet sheet(settingsFrom(settings), records(count, {}), false);
    QCOMPARE(sheet.pageCount(), pages);
    QCOMPARE(sheet.hasSomethingToPrint(), printable);
    // Pages past the records draw no cells, whatever a caller asks for.
    QCOMPARE(sheet.pageRange(pages + 1).first, sheet.pageRange(pages + 1).second);
}

// A range chosen for a print keeps to the sheets that exist; 0 at either end is the first or
// the last sheet.
void TestSheet::pagesToPrint_data()
{
    QTest::addColumn<int>("sheets");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("all") << 3 << 0 << 0 << QList<int>{1, 2, 3};
    QTest::newRow("inside") << 5 << 2 << 4 << QList<int>{2, 3, 4};
    QTest::newRow("one sheet") << 3 << 2 << 2 << QList<int>{2};
    QTest::newRow("up to a sheet") << 3 << 0 << 2 << QList<int>{1, 2};
    QTest::newRow("from a sheet") << 3 << 2 << 0 << QList<int>{2, 3};
    QTest::newRow("past the last sheet") << 3 << 2 << 99 << QList<int>{2, 3};
    QTest::newRow("before the first sheet") << 3 << -4 << 1 << QList<int>{1};
    QTest::newRow("wholly past the last sheet") << 3 << 4 << 9 << QList<int>{};
    QTest::newRow("backwards") << 3 << 3 << 2 << QList<int>{};
    QTest::newRow("no sheets") << 0 << 0 << 0 << QList<int>{};
}

void TestSheet::pagesToPrint()
{
    QFETCH(int, sheets);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, pages);
    QCOMPARE(sheetPageRange(sheets, from, to), pages);
}

// Text widths depend on the fonts installed, so the expected positions are computed with the
// sheet's own textWidth. The lines are centred in the 770 units starting at 10, using integer
// division. The footer's top is 1080 - 16 = 1064.
void TestSheet::headerAndFooterCentred()
{
    const ContactSheet sheet(settingsFrom(u"giPrAdv1=1,giPrAdv2=1,giPrAdv3=20,"
                                          "giPrAdv4=16,gsPrAdv1=Каталог"_s),
                             records(1, u"500x500"_s), false);
    SizedPictures pictures;
    const QStringList calls = drawPage(sheet, 1, pictures);
    const int header = ContactSheet::textWidth(u"Каталог"_s, 20);
    const int footer = ContactSheet::textWidth(u"Стр. 1"_s, 16);
    // Rules out near-zero widths, with which the centring checks below would say little about the
    // measured text.
    QVERIFY(header > 40 && footer > 20);
    QVERIFY2(calls.contains(u"text %1,10 Каталог"_s.arg(10 + (770 - header) / 2)),
             qPrintable(calls.join(u'\n')));
    QVERIFY2(calls.contains(u"text %1,1064 Стр. 1"_s.arg(10 + (770 - footer) / 2)),
             qPrintable(calls.join(u'\n')));
    // Both bands taken from the height: q = min(182, 1014 / 5 - 36) = 166, the rest of 4
    // centred, and the header's band of 10 + 20 above the first row.
    QVERIFY2(calls.contains(u"image 43,42 166x166"_s), qPrintable(calls.join(u'\n')));
}

// A text of up to 50 characters stays whole. A longer one is cut after the last blank at index 49
// down to 34, or after 34 characters when there is none, and the same rule is applied to the rest.
void TestSheet::splitLongField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("lengths");
    const QString x = repeated(u'x', 200);
    QTest::newRow("50 characters stay whole") << x.left(50) << QList<int>{50};
    QTest::newRow("51 without blanks") << x.left(51) << QList<int>{34, 17};
    // 120 leaves 86, then 52, which is still above 50 and is cut again, then 18.
    QTest::newRow("120 without blanks") << x.left(120) << QList<int>{34, 34, 34, 18};
    QTest::newRow("blank at 49 is kept on the line")
        << x.left(49) + u' ' + x.left(20) << QList<int>{50, 20};
    QTest::newRow("blank at 34") << x.left(34) + u' ' + x.left(30) << QList<int>{35, 30};
    QTest::newRow("blank at 33 is too early")
        << x.left(33) + u' ' + x.left(30) << QList<int>{34, 30};
    // The blanks are at 36 and 42. The later one is taken, and since it stays on its line the
    // length is 43.
    QTest::newRow("last blank of 49..34 wins")
        << x.left(36) + u' ' + x.left(5) + u' ' + x.left(30) << QList<int>{43, 30};
    // After four cuts 200 - 4 * 34 = 64 characters are left. They stay together although they
    // exceed 50, so there are at most five lines.
    QTest::newRow("fifth line takes the rest") << x << QList<int>{34, 34, 34, 34, 64};
    // An empty text gives one empty line, not an empty list.
    QTest::newRow("empty") << QString() << QList<int>{0};
}

void TestSheet::splitLongField()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, lengths);
    const QStringList lines = lmx::splitLongField(text);
    QList<int> got;
    for (const QString& l : lines)
        got.append(int(l.size()));
    QCOMPARE(got, lengths);
    // Nothing lost but the blanks the breaks fall on are kept on their lines.
    QCOMPARE(lines.join(QString()), text);
}

// A record's text runs on over its neighbours as it always has, but no further than the
// printable area: what could never show is neither laid out nor drawn, so a text of 50 MB costs
// what a line costs. The cut is never short of the edge, even in the narrowest characters.
void TestSheet::longTextsCutWhereThePrintableAreaEnds_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QChar>("character");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("x");
    QTest::newRow("name, narrow letters") << 0 << QString() << QChar(u'i') << 0 << 19;
    QTest::newRow("name without extension") << 0 << u"giPrint8=0"_s << QChar(u'\'') << 0 << 19;
    QTest::newRow("field with its name shown, last column")
        << 1 << u"giSelView2=1,gsSelName2=Автор"_s << QChar(u'ы') << 3 << 583;
    QTest::newRow("long field, text to the right")
        << 10 << u"giPrintField11=1,giSelView11=0,giPrAdv6=1"_s << QChar(u'.') << 0 << 203;
}

void TestSheet::longTextsCutWhereThePrintableAreaEnds()
{
    QFETCH(int, field);
    QFETCH(QString, settings);
    QFETCH(QChar, character);
    QFETCH(int, record);
    QFETCH(int, x);
    const SetSettings s = settingsFrom(settings);
    const ContactSheet probe(s, CRecordTable(), false);
    const qsizetype shown = probe.charactersShown(x, 12);
    QVERIFY(shown > 100 && shown < 1000);
    const QString prefix = s.showFieldName(field) ? s.fieldName(field) + u":  "_s : QString();
    // At the limit a line is drawn whole, past it cut to the limit, however long it is.
    for (const qsizetype length :
         {shown - prefix.size(), shown - prefix.size() + 1, qsizetype(1) << 20}) {
        CRecordTable t = records(4, u"500x500"_s);
        // Field 11 is split first: its fifth line takes what the first four leave.
        const qsizetype spent = field == 10 ? 4 * 34 : 0;
        t.setField(field, record, QString(length + spent, character));
        const ContactSheet sheet(s, t, false);
        SizedPictures pictures;
        const QStringList calls = drawPage(sheet, 1, pictures);
        const QString marker = u"text %1,"_s.arg(x);
        QString longest;
        for (const QString& c : calls) {
            if (c.startsWith(marker)) {
                const QString text = c.section(u' ', 2);
                if (text.size() > longest.size())
                    longest = text;
            }
        }
        const qsizetype expected = std::min(shown, prefix.size() + length);
        QCOMPARE(longest.size(), expected);
        QCOMPARE(longest, prefix + QString(expected - prefix.size(), character));
        if (expected == shown)
            QVERIFY2(ContactSheet::textWidth(longest, 12) >= sheet.layout().width - x,
                     qPrintable(u"%1 characters end short of the edge"_s.arg(shown)));
    }
}

// The side asked for is the square in units times dpi / 100, with the resolution capped at 300
// dpi: 178 * 3 = 534 for a 600 dpi printer. When half of the width is cropped away the whole
// picture must be twice as large, 1068. One per sheet asks for the longer side of 760 x 1034.
void TestSheet::pictureResolution_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("side");
    QTest::newRow("screen-like 100 dpi") << QString() << 100 << 178;
    QTest::newRow("preview at 50 dpi") << QString() << 50 << 89;
    QTest::newRow("printer at 600 dpi gets 300 dpi") << QString() << 600 << 534;
    QTest::newRow("cropped to half needs twice") << "giPrint2=25,giPrint3=25" << 300 << 1068;
    QTest::newRow("one per sheet covers the area") << "giPrint5=1,giPrint6=1" << 100 << 1034;
}

void TestSheet::pictureResolution()
{
    QFETCH(QString, settings);
    QFETCH(int, dpi);
    QFETCH(int, side);
    const ContactSheet sheet(settingsFrom(settings), records(1, u"500x500"_s), false);
    QImage page(100, 100, QImage::Format_RGB32);
    // QImage keeps its resolution in dots per metre, and an inch is 0.0254 m, so 100 dpi becomes
    // 3937. The page's size in pixels is of no account here; drawing beyond its 100 x 100 is
    // clipped.
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    SizedPictures pictures;
    QPainter painter(&page);
    placeSheetUnits(painter, QPointF(0, 0));
    sheet.paintPage(painter, 1, pictures);
    painter.end();
    // Comparing the whole list also proves that the picture was asked for just once.
    QCOMPARE(pictures.sides, QList<int>{side});
    // The requests announced beforehand must carry the same side as those made while painting, or
    // a picture decoded ahead would not be the one asked for.
    QCOMPARE(sheet.pictureRequests(1, dpi / 100.0).value(0).side, side);
}

// The origin is the larger of the centring offset and the printer's margin, taken separately for x
// and y. On A4 a margin of 30 wins over 23.385. On paper 583 wide the offset is (583 - 780) / 2 =
// -98.5, so the margin of 5 applies.
void TestSheet::areaOnPaper_data()
{
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QPointF>("origin");
    const QSizeF a4(826.77, 1169.29);
    QTest::newRow("A4 portrait, centred")
        << a4 << QMarginsF() << QSize(780, 1080) << QPointF(23.385, 44.645);
    QTest::newRow("printer edge wider than the centring")
        << a4 << QMarginsF(30, 50, 30, 50) << QSize(780, 1080) << QPointF(30, 50);
    QTest::newRow("paper smaller than the area")
        << QSizeF(583, 827) << QMarginsF(5, 5, 5, 5) << QSize(780, 1080) << QPointF(5, 5);
}

void TestSheet::areaOnPaper()
{
    QFETCH(QSizeF, paper);
    QFETCH(QMarginsF, margins);
    QFETCH(QSize, area);
    QFETCH(QPointF, origin);
    const QPointF got = sheetOriginOnPaper(paper, margins, area);
    QVERIFY2(std::abs(got.x() - origin.x()) < 0.01 && std::abs(got.y() - origin.y()) < 0.01,
             qPrintable(u"%1,%2"_s.arg(got.x()).arg(got.y())));
}

// Decodes real files, first through the prefetching source and then directly. The requests follow
// the announced sequence except for one made out of turn.
void TestSheet::realFilesAndPrefetch()
{
    const QDir fixtures(qEnvironmentVariable("LUMAREX_FIXTURES") + u"/images"_s);
    const QStringList paths{
        fixtures.filePath(u"jpeg_4000x1000.jpg"_s), fixtures.filePath(u"broken_truncated.jpg"_s),
        fixtures.filePath(u"bmp_24bit.bmp"_s), fixtures.filePath(u"jpeg_rgb_640x480.jpg"_s)};
    QList<SheetPictureRequest> sequence;
    for (const QString& p : paths)
        sequence.append({p, 178});
    // A budget below one picture still decodes one ahead; the strayed request is served too.
    PrefetchingSheetPictures prefetch(sequence, 1, 2);
    // The longer side is brought down to 178, so the height is 1000 * 178 / 4000 = 44.5, cut to
    // 44. The size of the file itself is still reported.
    const SheetPicture wide = prefetch.take(sequence[0]);
    QCOMPARE(wide.fullSize, QSize(4000, 1000));
    QCOMPARE(wide.image.size(), QSize(178, 44)); // reduced, never the full 4000 x 1000
    // A file that cannot be decoded fails by itself; the later requests must still be served.
    QVERIFY(!prefetch.take(sequence[1]).ok());
    // This file was announced with side 178 but is asked for with 50, before its turn. The result
    // must have the new size, 50 x 37, and the next announced picture must still arrive.
    const SheetPicture stray = prefetch.take({paths[3], 50});
    QCOMPARE(stray.image.size(), QSize(50, 37));
    QCOMPARE(prefetch.take(sequence[2]).fullSize, QSize(100, 80));

    // Relative paths resolve against the current directory, backslashes included.
    QDir::setCurrent(fixtures.absolutePath() + u"/.."_s);
    const SheetPicture relative = decodeSheetPicture({u"images\\bmp_24bit.bmp"_s, 500});
    QCOMPARE(relative.fullSize, QSize(100, 80));
    QCOMPARE(relative.image.size(), QSize(100, 80)); // small pictures are never enlarged
}

// Painting and measuring text need a GUI application, so the guiless main will not do here.
QTEST_MAIN(TestSheet)
#include "tst_printing_sheet.moc"
