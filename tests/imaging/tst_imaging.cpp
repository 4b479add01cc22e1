// Decoding of every picture format, the depth rule, the fit rule, the preview square and the
// file facts texts.
#include "ExifFixture.h"
#include "ReducedReference.h"
#include "imaging/DecodedImage.h"
#include "imaging/DecoderMessageFilter.h"
#include "imaging/FileFacts.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/ImageDecoder.h"
#include "imaging/PaintPreview.h"
#include "support/AdobeCmykJpeg.h"
#include "support/RawFileNames.h"
#include "support/TestProgram.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <thread>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

QString image(const QString& name)
{
    return test::fixturePath(u"images/"_s + name);
}

// Copies a fixture into `dir` with a chosen modification time.
QString copyWithTime(const QTemporaryDir& dir, const QString& name, const QDateTime& time)
{
    const QString target = dir.filePath(name);
    QFile::copy(image(name), target);
    // The copy can take over read-only permissions from the fixture, and the ReadWrite open below,
    // which setFileTime depends on, would then fail.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    QFile file(target);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(time, QFileDevice::FileModificationTime);
    return target;
}

} // namespace

class TestImaging : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fitIntoSquare_data();
    void fitIntoSquare();
    void decodesEveryFixture_data();
    void decodesEveryFixture();
    void metafilesDrawSomething_data();
    void metafilesDrawSomething();
    void shownDepthOverrides_data();
    void shownDepthOverrides();
    void exifOrientationTurnsPixels();
    void reducedDecodeKeepsFullSize();
    void pausedDecodeGivesTheSamePicture_data();
    void pausedDecodeGivesTheSamePicture();
    void embeddedExifThumbnailUsedOnlyWhenLargeEnough();
    void contentDecidesFormat();
    void fifoIsNoPicture();
    void namesNotInUtf8AreDecoded_data();
    void namesNotInUtf8AreDecoded();
    void relativePathsResolveFromCurrentDirectory();
    void decodesWithinBudget_data();
    void decodesWithinBudget();
    void hostileHeadersAreRefused_data();
    void hostileHeadersAreRefused();
    void cmykJpegReducedInQtsColours();
    void bitmapOfImpossibleHeightIsRefused();
    void readerWarningsAreDroppedOnlyWhileDecoding();
    void paintPreviewPlacesPicture();
    void factTexts();
    void factTextsOfFailedLoad();
    void listLines();
};

// Expected rectangles follow one path: the longer side is cut down to the square, the other side
// is scaled by the same ratio and truncated, and half the leftover, also truncated, is added to
// left and top. For 640x480 in 150 the height is 480*150/640 = 112.5, so 112, and the top is 10 +
// (150-112)/2 = 29. Without stretch a picture that fits keeps its size.
void TestImaging::fitIntoSquare_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QRect>("expected");
    QTest::addRow("small picture unscaled, centred")
        << 100 << 80 << 150 << 11 << 10 << false << QRect(36, 45, 100, 80);
    QTest::addRow("landscape reduced")
        << 300 << 100 << 150 << 11 << 10 << false << QRect(11, 60, 150, 50);
    QTest::addRow("portrait reduced")
        << 100 << 300 << 150 << 11 << 10 << false << QRect(61, 10, 50, 150);
    QTest::addRow("1 pixel short stays in the corner")
        << 149 << 149 << 150 << 11 << 10 << false << QRect(11, 10, 149, 149);
    QTest::addRow("640x480 in 150 truncates")
        << 640 << 480 << 150 << 11 << 10 << false << QRect(11, 29, 150, 112);
    // The exact height would be 150, yet 149 is expected: the scaled value lands just under the
    // whole number before truncation. Integer arithmetic or rounding in FitIntoSquare would give
    // 150 and fail here.
    QTest::addRow("640x480 in the edit-all square")
        << 640 << 480 << 200 << 11 << 200 << false << QRect(11, 225, 200, 149);
    QTest::addRow("height truncates to zero")
        << 1000 << 3 << 150 << 11 << 10 << false << QRect(11, 85, 150, 0);
    QTest::addRow("square, stretch enlarges")
        << 50 << 50 << 160 << 15 << 10 << true << QRect(15, 10, 160, 160);
    QTest::addRow("square, no stretch")
        << 50 << 50 << 160 << 15 << 10 << false << QRect(70, 65, 50, 50);
    QTest::addRow("4000x1000 in the list square")
        << 4000 << 1000 << 160 << 15 << 10 << false << QRect(15, 70, 160, 40);
    QTest::addRow("portrait stretched")
        << 30 << 60 << 160 << 0 << 0 << true << QRect(40, 0, 80, 160);
    // A zero side cannot give a ratio, so the result is an empty rectangle at the square's own
    // corner.
    QTest::addRow("no size") << 0 << 10 << 150 << 11 << 10 << false << QRect(11, 10, 0, 0);
}

void TestImaging::fitIntoSquare()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, side);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(bool, stretch);
    QFETCH(QRect, expected);
    QCOMPARE(FitIntoSquare(w, h, side, left, top, stretch), expected);
}

void TestImaging::decodesEveryFixture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // empty: the decode must fail
    QTest::addColumn<int>("depth");
    // Depth is what the decoded picture reports, which can differ from the file's own: the 16-bit
    // grey and 48-bit PNGs and the 4-bit icon all come out as 32. A damaged file need not fail
    // either: the GIF with a sub-block past the end of the file is expected to decode at 120x90,
    // while the rows of zeros must be refused.
    const struct
    {
        const char* name;
        int w, h, depth;
    } rows[] = {
        {"bmp_16bit_r5g6b5.bmp", 100, 300, 16},
        {"bmp_16bit_x1r5g5b5.bmp", 300, 100, 16},
        {"bmp_1bit.bmp", 160, 120, 1},
        {"bmp_24bit.bmp", 100, 80, 24},
        {"bmp_24bit_topdown.bmp", 100, 80, 24},
        {"bmp_32bit.bmp", 160, 120, 32},
        {"bmp_32bit_alpha_v5.bmp", 64, 64, 32},
        {"bmp_4bit.bmp", 120, 160, 4},
        {"bmp_8bit.bmp", 149, 149, 8},
        {"bmp_rle8.rle", 160, 120, 8},
        {"dib_24bit.dib", 120, 90, 24},
        {"GIF_UPPER_CASE.GIF", 48, 48, 8},
        {"gif87a_static.gif", 64, 48, 8},
        {"gif_anim_comment_netscape.gif", 120, 90, 8},
        {"gif_anim_local_colour_table.gif", 120, 90, 8},
        {"gif_anim_no_global_colour_table.gif", 120, 90, 8},
        {"gif_static.gif", 100, 80, 8},
        {"gif_static_interlaced.gif", 80, 60, 8},
        {"broken_gif_subblock_past_eof.gif", 120, 90, 8},
        {"jpeg_4000x1000.jpg", 4000, 1000, 24},
        {"jpeg_cmyk.jpg", 200, 150, 32},
        {"jpeg_data.exif", 160, 120, 24},
        {"jpeg_data.jfif", 160, 120, 24},
        {"jpeg_data.jpe", 160, 120, 24},
        {"jpeg_exif_orientation_6.jpg", 120, 160, 24},
        {"jpeg_grey.jpg", 240, 320, 8},
        {"jpeg_progressive.jpg", 200, 150, 24},
        {"jpeg_rgb.jpeg", 200, 150, 24},
        {"jpeg_rgb_640x480.jpg", 640, 480, 24},
        {"png_1000x3.png", 1000, 3, 24},
        {"png_1536_bytes.png", 32, 32, 8},
        {"png_1bit.png", 64, 64, 1},
        {"png_data_named_as.jpg", 120, 90, 24},
        {"png_grey16.png", 160, 120, 32},
        {"png_grey8.png", 160, 120, 8},
        {"png_grey_alpha.png", 120, 90, 32},
        {"png_interlaced.png", 160, 120, 24},
        {"png_palette8.png", 120, 160, 8},
        {"png_palette_trns.png", 100, 100, 8},
        {"png_rgb24.png", 300, 100, 24},
        {"png_rgb48.png", 160, 120, 32},
        {"png_rgba32.png", 100, 300, 32},
        {"tiff_bilevel_g4.tif", 200, 100, 1},
        {"tiff_grey8.tif", 160, 120, 8},
        {"tiff_multipage_3.tif", 160, 120, 24},
        {"tiff_palette8.tif", 120, 90, 8},
        {"tiff_rgb16.tif", 100, 80, 32},
        {"tiff_rgb_lzw.tiff", 160, 120, 24},
        {"tiff_rgb_uncompressed.tif", 160, 120, 24},
        {"tiff_rgba.tif", 100, 100, 32},
        {"cur_32x32.cur", 32, 32, 32},
        {"ico_32x32_32bit.ico", 32, 32, 32},
        {"ico_32x32_4bit.ico", 32, 32, 32},
        {"ico_multi_size.ico", 256, 256, 32}, // the largest entry
        // Metafiles at 96 pixels per inch: EMF from its frame, WMF from its bounding box.
        {"emf_libemf2svg_test-012.emf", 55, 54, 32},
        {"emf_libemf2svg_test-023.emf", 229, 135, 32},
        {"emf_libuemf_test_mm_text_ref.emf", 1122, 794, 32},
        {"emf_pillow_drawing.emf", 110, 110, 32},
        {"emf_plus_dual_libemf2svg_test-184.emf", 960, 720, 32},
        {"wmf_placeable_libwmf_arrow01.wmf", 169, 158, 32},
        {"wmf_placeable_libwmf_sample.wmf", 302, 271, 32},
        {"wmf_placeable_pillow_drawing.wmf", 109, 109, 32},
        {"wmf_standard_libwmf_p0000001.wmf", 352, 109, 32},
        {"wmf_standard_libwmf_text.wmf", 337, 453, 32},
        {"broken_empty.jpg", 0, 0, 0},
        {"broken_gif_first_frame_past_eof.gif", 0, 0, 0},
        {"broken_gif_header_only.gif", 0, 0, 0},
        {"broken_gif_no_frame.gif", 0, 0, 0},
        {"broken_text.png", 0, 0, 0},
        {"broken_truncated.bmp", 0, 0, 0},
        {"broken_truncated.jpg", 0, 0, 0},
        {"broken_truncated.png", 0, 0, 0},
    };
    for (const auto& row : rows)
        QTest::addRow("%s", row.name)
            << QString::fromLatin1(row.name) << QSize(row.w, row.h) << row.depth;
}

void TestImaging::decodesEveryFixture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, depth);
    DecodedImage decoded;
    const int result = decoded.load(image(name));
    if (size.isEmpty()) {
        QVERIFY2(result < 0, "a malformed file must not decode");
        QVERIFY(decoded.isEmpty());
        return;
    }
    QCOMPARE(result, 0);
    QCOMPARE(QSize(decoded.width(), decoded.height()), size);
    QCOMPARE(decoded.image().size(), size);
    QCOMPARE(decoded.depth(), depth);
    // A second load replaces the first.
    QVERIFY(decoded.load(image(u"broken_empty.jpg"_s)) < 0);
    // Failure must clear the earlier picture and its depth too; otherwise the object would go on
    // holding the previous file's data.
    QVERIFY(decoded.isEmpty());
    QCOMPARE(decoded.depth(), 0);
}

void TestImaging::metafilesDrawSomething_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names = QDir(image(QString())).entryList({u"*.wmf"_s, u"*.emf"_s});
    // Guards against a missing or half-filled folder, which would silently test less. Adding a
    // metafile fixture means raising this number as well as adding a row to the size table.
    QVERIFY(names.size() == 10);
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestImaging::metafilesDrawSomething()
{
    QFETCH(QString, name);
    const ImageDecoder::Result result = ImageDecoder::decodeFile(image(name));
    QVERIFY(result.ok());
    int inked = 0;
    const QImage rgb = result.image.convertToFormat(QImage::Format_RGB32);
    // Size checks alone would pass a player that draws nothing, so this counts pixels that are not
    // white. Every second row and column is enough: a picture of 55x54 still gives 28*27 = 756
    // samples.
    for (int y = 0; y < rgb.height(); y += 2)
        for (int x = 0; x < rgb.width(); x += 2)
            inked += rgb.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY2(inked > 10, qPrintable(u"%1: only %2 drawn pixels"_s.arg(name).arg(inked)));
}

// The depth shown to the user is decided apart from the decoded one: the 32-bit icon decodes at 32
// yet shows 4, while the cursor and the JPEGs show what they decoded to.
void TestImaging::shownDepthOverrides_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("shown");
    QTest::addRow("upper-case GIF") << u"GIF_UPPER_CASE.GIF"_s << 8;
    QTest::addRow("icon shows 4 whatever it holds") << u"ico_32x32_32bit.ico"_s << 4;
    QTest::addRow("cursor keeps its depth") << u"cur_32x32.cur"_s << 32;
    QTest::addRow(".jpeg is no override") << u"jpeg_rgb.jpeg"_s << 24;
    QTest::addRow("grey JPEG") << u"jpeg_grey.jpg"_s << 8;
}

void TestImaging::shownDepthOverrides()
{
    QFETCH(QString, name);
    QFETCH(int, shown);
    DecodedImage decoded;
    QCOMPARE(decoded.load(image(name)), 0);
    const auto facts = FileFacts::read(image(name), decoded);
    QVERIFY(facts);
    QCOMPARE(facts->depth, shown);
}

void TestImaging::exifOrientationTurnsPixels()
{
    // The stored picture is a landscape 160x120; orientation 6 turns it clockwise.
    QImage stored(160, 120, QImage::Format_RGB32);
    stored.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so painting is finished
    // before the image is encoded.
    QPainter(&stored).fillRect(0, 0, 20, 20, Qt::red); // stored top-left corner
    const QByteArray jpeg = test::withExif(test::encodeJpeg(stored, 95), {}, 6);
    // Side 0 decodes at full size and 60 takes the reduced path, giving about 45x60. The turn has
    // to happen on both, and fullSize stays at the turned 120x160.
    for (int side : {0, 60}) {
        const ImageDecoder::Result result = ImageDecoder::decodeData(jpeg, side);
        QVERIFY(result.ok());
        QCOMPARE(result.fullSize, QSize(120, 160));
        const QImage& up = result.image;
        QVERIFY2(up.height() > up.width(), "the picture must stand upright");
        // Turned clockwise, the stored top-left corner is at the top right.
        QVERIFY(qRed(up.pixel(up.width() - 2, 1)) > 200 &&
                qGreen(up.pixel(up.width() - 2, 1)) < 80);
        // White at the top left rules out a patch still in its stored corner. The thresholds leave
        // room for JPEG loss.
        QVERIFY(qGreen(up.pixel(1, 1)) > 200);
    }
}

void TestImaging::reducedDecodeKeepsFullSize()
{
    const ImageDecoder::Result result =
        ImageDecoder::decodeFile(image(u"jpeg_4000x1000.jpg"_s), 160);
    QVERIFY(result.ok());
    QCOMPARE(result.fullSize, QSize(4000, 1000));
    // 1000*160/4000 = 40, while fullSize keeps the size of the picture in the file.
    QCOMPARE(result.image.size(), QSize(160, 40));
    QCOMPARE(result.depth, 24);
    // Never enlarged.
    const ImageDecoder::Result small = ImageDecoder::decodeFile(image(u"bmp_24bit.bmp"_s), 160);
    QCOMPARE(small.image.size(), QSize(100, 80));
}

void TestImaging::pausedDecodeGivesTheSamePicture_data()
{
    // Grain, so that the files run to many pieces of input.
    QImage grain(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < grain.height(); ++y)
        for (int x = 0; x < grain.width(); ++x)
            grain.setPixel(x, y, qRgb((x * 7 + y) % 256, (x ^ y) % 256, (x * y) % 253));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(grain.save(&buffer, "PNG"));
    QFile fixture(image(u"jpeg_4000x1000.jpg"_s));
    QVERIFY(fixture.open(QIODevice::ReadOnly));

    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("fullSize");
    QTest::newRow("jpeg, DCT-scaled") << fixture.readAll() << QSize(4000, 1000);
    QTest::newRow("jpeg turned by Exif")
        << test::withExif(test::encodeJpeg(grain, 90), {}, 6) << QSize(1200, 1600);
    QTest::newRow("png") << png << QSize(1600, 1200);
}

// Work in the background decodes with pauses between pieces of input; it must make the same
// thumbnail as the screen's decode.
void TestImaging::pausedDecodeGivesTheSamePicture()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, fullSize);
    const ImageDecoder::Result plain = ImageDecoder::decodeData(data, 256);
    int pauses = 0;
    const ImageDecoder::Result paused = ImageDecoder::decodeData(
        data, 256, ImageDecoder::kThumbnailBudgetBytes, [&pauses] { ++pauses; });
    QVERIFY(plain.ok() && paused.ok());
    QCOMPARE(paused.fullSize, fullSize);
    QCOMPARE(plain.fullSize, fullSize);
    QCOMPARE(paused.image.size(), plain.image.size());
    QCOMPARE(paused.depth, plain.depth);
    // Proves that the callback was really used between pieces; a decoder that ignored it would
    // otherwise pass as two equal plain decodes.
    QVERIFY2(pauses > 10, qPrintable(QString::number(pauses)));
    // The same DCT scale and the same fast transform: at most rounding apart.
    qint64 difference = 0;
    const QImage a = plain.image.convertToFormat(QImage::Format_RGB32);
    const QImage b = paused.image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            difference += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    // Limit on the summed grey difference: a mean of 4 levels out of 255 for each pixel. The
    // message prints the actual mean.
    QVERIFY2(difference <= qint64(a.width()) * a.height() * 4,
             qPrintable(QString::number(double(difference) / (a.width() * a.height()))));
}

void TestImaging::embeddedExifThumbnailUsedOnlyWhenLargeEnough()
{
    // Solid blue for the main picture and red for the thumbnail, so the colour of the middle pixel
    // tells which of the two was decoded.
    QImage main(1600, 1200, QImage::Format_RGB32);
    main.fill(Qt::blue);
    QImage thumb(160, 120, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    const QByteArray jpeg = test::withExif(test::encodeJpeg(main), test::encodeJpeg(thumb));
    auto isRed = [](const QImage& i) { return qRed(i.pixel(i.width() / 2, i.height() / 2)) > 200; };

    // The longer side of the 160x120 thumbnail just reaches the requested 160. Full size still has
    // to come from the main picture, not from the thumbnail.
    const ImageDecoder::Result fits = ImageDecoder::decodeData(jpeg, 160);
    QVERIFY(fits.fromEmbeddedThumbnail);
    QVERIFY(isRed(fits.image));
    QCOMPARE(fits.image.size(), QSize(160, 120));
    QCOMPARE(fits.fullSize, QSize(1600, 1200));

    // At 256 the thumbnail would have to be enlarged, so the main picture is decoded instead.
    const ImageDecoder::Result tooSmall = ImageDecoder::decodeData(jpeg, 256);
    QVERIFY(!tooSmall.fromEmbeddedThumbnail);
    QVERIFY(!isRed(tooSmall.image));
    QCOMPARE(tooSmall.image.size(), QSize(256, 191)); // the fit rule truncates 191.99...

    // A letterboxed thumbnail (other proportions) would show bars: not taken.
    QImage wide(1600, 900, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QByteArray widescreen = test::withExif(test::encodeJpeg(wide), test::encodeJpeg(thumb));
    // The 4:3 thumbnail is larger than the requested 120, so only its mismatch with the 16:9
    // picture can be the reason for leaving it.
    QVERIFY(!ImageDecoder::decodeData(widescreen, 120).fromEmbeddedThumbnail);

    // The full decode never uses it.
    QVERIFY(!isRed(ImageDecoder::decodeData(jpeg).image));

    // A turned camera picture: the embedded thumbnail is turned with it.
    QImage marked = thumb;
    QPainter(&marked).fillRect(0, 0, 40, 40, Qt::green); // stored top-left corner
    const QByteArray turned =
        test::withExif(test::encodeJpeg(main), test::encodeJpeg(marked, 95), 6);
    // Both the size and the marked corner are checked: swapped sides alone would also fit a turn
    // in the wrong direction.
    const ImageDecoder::Result upright = ImageDecoder::decodeData(turned, 160);
    QVERIFY(upright.fromEmbeddedThumbnail);
    QCOMPARE(upright.fullSize, QSize(1200, 1600));
    QCOMPARE(upright.image.size(), QSize(120, 160));
    const QColor topRight(upright.image.pixel(upright.image.width() - 5, 5));
    QVERIFY2(topRight.green() > 200 && topRight.red() < 80,
             "the stored top-left corner belongs at the top right");
}

void TestImaging::contentDecidesFormat()
{
    QTemporaryDir dir;
    const QString misnamed = dir.filePath(u"picture.gif"_s);
    QVERIFY(QFile::copy(image(u"jpeg_rgb.jpeg"_s), misnamed));
    const ImageDecoder::Result result = ImageDecoder::decodeFile(misnamed);
    QCOMPARE(result.format, ImageFormat::Jpeg);
    QCOMPARE(result.image.size(), QSize(200, 150));
    // No suffix at all.
    const QString bare = dir.filePath(u"scan"_s);
    QVERIFY(QFile::copy(image(u"tiff_grey8.tif"_s), bare));
    QCOMPARE(ImageDecoder::decodeFile(bare).depth, 8);
}

// Decoding reads the file whole: a FIFO named like a picture would block the reading thread
// (a worker, or the window's for a dialog's preview) for good.
void TestImaging::fifoIsNoPicture()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"picture.jpg"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!ImageDecoder::decodeFile(fifo, 160).ok());
}

void TestImaging::namesNotInUtf8AreDecoded_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("side");
    QTest::newRow("png, row by row") << u"png_palette8.png"_s << 48;
    QTest::newRow("jpeg, reduced") << u"jpeg_rgb_640x480.jpg"_s << 48;
    QTest::newRow("bmp, whole") << u"bmp_24bit.bmp"_s << 0;
}

// Thumbnails, previews and printed pictures of files named in cp1251 bytes.
void TestImaging::namesNotInUtf8AreDecoded()
{
    QFETCH(QString, fixture);
    QFETCH(int, side);
    QFile source(test::fixturePath(u"images/"_s + fixture));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    test::RawNameFolder dir;
    const QByteArray suffix = fixture.section(u'.', -1).toLatin1();
    const QString path = test::writeRawNamedPath(dir.path(), "\xce\xf2\xef." + suffix, bytes);
    QVERIFY(!path.isEmpty());
    const ImageDecoder::Result decoded = ImageDecoder::decodeFile(path, side);
    QVERIFY(decoded.ok());
    QCOMPARE(decoded.fullSize, ImageDecoder::decodeData(bytes, side).fullSize);
}

void TestImaging::relativePathsResolveFromCurrentDirectory()
{
    // The current directory belongs to the whole process. Everything is computed first and the old
    // directory restored before the first check, because a failing QCOMPARE returns at once and
    // would leave later tests in the wrong place.
    const QString before = QDir::currentPath();
    QDir::setCurrent(test::fixturesDir());
    DecodedImage decoded;
    const int forward = decoded.load(u"images/bmp_24bit.bmp"_s);
    const int backslash = decoded.load(u"images\\bmp_24bit.bmp"_s);
    const FileFactTexts found = FileFactTexts::forImage(u"images\\bmp_24bit.bmp"_s, decoded);
    QDir::setCurrent(QDir::tempPath());
    // The same path from another folder must fail, which shows that an earlier resolution is not
    // kept.
    const int elsewhere = decoded.load(u"images/bmp_24bit.bmp"_s);
    QDir::setCurrent(before);
    QCOMPARE(forward, 0);
    QCOMPARE(backslash, 0);
    QCOMPARE(found.size, u"100 на 80 пикселей"_s);
    QVERIFY(elsewhere < 0);
}

void TestImaging::decodesWithinBudget_data()
{
    // 2000 x 2000, 4:2:0: a whole-picture coefficient buffer of 12 MB, 16 MB of pixels, and
    // 250 x 250 pixels (0.25 MB) at the eighth a side of 200 needs; a PNG reduced while it is
    // read holds a few of its rows (6 KB each) and the 200 x 200 result.
    QImage picture(2000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    auto encoded = [&picture](const char* format, bool progressive) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setProgressiveScanWrite(progressive);
        writer.write(picture);
        return bytes;
    };
    const QByteArray progressive = encoded("jpeg", true);
    const QByteArray baseline = encoded("jpeg", false);
    const QByteArray png = encoded("png", false);
    const QByteArray cmyk = test::adobeCmykJpeg(picture);
    constexpr qint64 MB = 1000 * 1000;

    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("side");
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("progressive, whole, within") << progressive << 0 << 29 * MB << true;
    QTest::newRow("progressive, whole, over") << progressive << 0 << 27 * MB << false;
    QTest::newRow("progressive, reduced: coefficients whatever the scale")
        << progressive << 200 << 11 * MB << false;
    QTest::newRow("progressive, reduced, within") << progressive << 200 << 13 * MB << true;
    QTest::newRow("baseline, reduced: a band at a time") << baseline << 200 << 1 * MB << true;
    QTest::newRow("baseline, whole, over") << baseline << 0 << 15 * MB << false;
    QTest::newRow("adobe cmyk, reduced: a band at a time") << cmyk << 200 << 1 * MB << true;
    QTest::newRow("adobe cmyk, whole, over") << cmyk << 0 << 15 * MB << false;
    QTest::newRow("png, whole, over") << png << 0 << 15 * MB << false;
    QTest::newRow("png, whole, within") << png << 0 << 17 * MB << true;
    QTest::newRow("png, reduced: a few rows at a time") << png << 200 << 1 * MB << true;
    QTest::newRow("png, reduced, over") << png << 200 << qint64(100 * 1000) << false;
}

void TestImaging::decodesWithinBudget()
{
    QFETCH(QByteArray, data);
    QFETCH(int, side);
    QFETCH(qint64, budget);
    QFETCH(bool, decodes);
    const ImageDecoder::Result result = ImageDecoder::decodeData(data, side, budget);
    QCOMPARE(result.ok(), decodes);
    if (decodes)
        QCOMPARE(result.fullSize, QSize(2000, 2000));
}

// Adobe's inverted CMYK reduced while it is decoded gives the colours of Qt's whole decode, and
// those of the picture that was written.
void TestImaging::cmykJpegReducedInQtsColours()
{
    QImage picture(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 799, y * 255 / 599, 255 - (x + y) * 255 / 1398));
    const QByteArray cmyk = test::adobeCmykJpeg(picture, 95);
    QVERIFY2(!cmyk.isEmpty(), "the library could not encode it");
    const ImageDecoder::Result ours = ImageDecoder::decodeData(cmyk, 100, 1000 * 1000);
    QVERIFY(ours.ok());
    QCOMPARE(ours.fullSize, picture.size());
    QCOMPARE(ours.image.size(), QSize(100, 75));
    const QImage qt = test::qtReference(cmyk, "jpeg", QSize(100, 75));
    const test::Difference fromQt = test::compare(ours.image, qt);
    QVERIFY2(fromQt.largest <= 8 && fromQt.mean <= 1.5,
             qPrintable(u"largest %1, mean %2"_s.arg(fromQt.largest).arg(fromQt.mean)));
    const QImage written = picture.scaled(100, 75, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const test::Difference fromPicture = test::compare(ours.image, written);
    QVERIFY2(fromPicture.largest <= 16 && fromPicture.mean <= 3,
             qPrintable(u"largest %1, mean %2"_s.arg(fromPicture.largest).arg(fromPicture.mean)));
}

void TestImaging::hostileHeadersAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    // Side 128 matters as much as 0: progressive coefficients are held for the full size, so
    // asking for a thumbnail does not lower their cost.
    for (const char* name :
         {"jpeg_65500x65500_progressive.jpg", "jpeg_65500x65500_progressive_rgb420.jpg"}) {
        QTest::addRow("%s, whole", name) << QString::fromLatin1(name) << 0;
        QTest::addRow("%s, thumbnail", name) << QString::fromLatin1(name) << 128;
    }
}

void TestImaging::hostileHeadersAreRefused()
{
    // A few hundred bytes declaring 65500 x 65500 progressive: 8.6 and 12.9 GB of coefficients.
    QFETCH(QString, name);
    QFETCH(int, side);
    const QString path = test::fixturePath(u"hostile/"_s + name);
    QVERIFY(QFileInfo(path).size() < 1024);
    // 8.6 GB is 65500*65500 coefficients of 2 bytes; two chroma planes at a quarter of the size
    // each add half again, giving 12.9. Both the default budget and the thumbnail budget must
    // refuse that.
    QVERIFY(!ImageDecoder::decodeFile(path, side).ok());
    QVERIFY(!ImageDecoder::decodeFile(path, side, ImageDecoder::kThumbnailBudgetBytes).ok());
    DecodedImage decoded;
    QVERIFY(decoded.load(path) < 0);
}

void TestImaging::bitmapOfImpossibleHeightIsRefused()
{
    // 2^31-1 pixels a side at 32 bits: the rows would need more bytes than a 64-bit count holds.
    QByteArray bmp("BM", 2);
    auto u32 = [&bmp](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&bmp](quint16 v) {
        bmp.append(char(v & 0xFF));
        bmp.append(char(v >> 8));
    };
    // File header: total size of 54 header bytes plus 16 of pixels, a reserved field, and the
    // offset of the pixels.
    u32(54 + 16);
    u32(0);
    u32(54);
    // Information header of 40 bytes: its own size, width, height, one plane, 32 bits a pixel, and
    // six further fields left at zero.
    u32(40);
    u32(0x7FFFFFFF);
    u32(0x7FFFFFFF);
    u16(1);
    u16(32);
    for (int i = 0; i < 6; ++i)
        u32(0);
    bmp.append(16, '\0');
    // The pixel total is (2^31-1)^2 * 4 = 2^64 - 2^34 + 4 bytes. Wrapped into a signed 64-bit
    // number it turns negative, about -17 billion, and would slip under a plain upper limit, so
    // the refusal cannot rest on that product.
    QVERIFY(!ImageDecoder::decodeData(bmp).ok());
}

void TestImaging::readerWarningsAreDroppedOnlyWhileDecoding()
{
    // An undecodable file is an expected failure, not a warning; other warnings still pass.
    static const QLoggingCategory jpegReader("qt.gui.imageio.jpeg");
    // ignoreMessage also demands: the test fails if a listed message never arrives. These three
    // must get through, and failOnWarning catches the two that must not. The expectations have to
    // stand before the messages are sent.
    QTest::ignoreMessage(QtWarningMsg, "not from a reader");
    QTest::ignoreMessage(QtWarningMsg, "libpng error: from another thread");
    QTest::ignoreMessage(QtWarningMsg, "libpng error: outside a decode");
    QTest::failOnWarning(QRegularExpression(u"Corrupt JPEG|Read Error"_s));
    {
        const DecoderMessageFilter quiet;
        // One message comes under the JPEG reader's category, the next through the default
        // category with only libpng's text to tell it by.
        qCWarning(jpegReader, "Corrupt JPEG data: premature end of data segment");
        qWarning("libpng error: Read Error");
        qWarning("not from a reader");
        // Joined inside the block, so its message is sent while the filter is active on this
        // thread; it must still pass, since the filter covers only the decoding thread.
        std::thread other([] { qWarning("libpng error: from another thread"); });
        other.join();
    }
    qWarning("libpng error: outside a decode");
}

void TestImaging::paintPreviewPlacesPicture()
{
    DecodedImage decoded;
    QCOMPARE(decoded.load(image(u"bmp_24bit.bmp"_s)), 0);
    const QRgb inside = decoded.image().pixel(50, 40);
    QImage canvas(300, 300, QImage::Format_RGB32);
    canvas.fill(Qt::darkGray);
    {
        QPainter painter(&canvas);
        // The square covers x 11 to 160 and y 10 to 159. The 100x80 picture is centred at (36,
        // 45), so its pixel (50, 40) lands on (86, 85).
        paintPreview(painter, decoded, 150, 11, 10);
    }
    QCOMPARE(canvas.pixel(11, 10), qRgb(255, 255, 255));   // square corner
    QCOMPARE(canvas.pixel(160, 159), qRgb(255, 255, 255)); // last pixel of the square
    QCOMPARE(canvas.pixel(161, 10), QColor(Qt::darkGray).rgb());
    QCOMPARE(canvas.pixel(35, 44), qRgb(255, 255, 255)); // just outside the picture at (36, 45)
    QCOMPARE(canvas.pixel(36 + 50, 45 + 40), inside);

    DecodedImage empty;
    canvas.fill(Qt::darkGray);
    {
        QPainter painter(&canvas);
        // Nothing loaded still gives the white square. It starts at y 200 and would reach 399, so
        // the canvas edge cuts it: 299 is the last row and 199 lies just above the square.
        paintPreview(painter, empty, 200, 11, 200);
    }
    QCOMPARE(canvas.pixel(110, 299), qRgb(255, 255, 255));
    QCOMPARE(canvas.pixel(110, 199), QColor(Qt::darkGray).rgb());
}

void TestImaging::factTexts()
{
    QTemporaryDir dir;
    const QDateTime changed(QDate(2004, 3, 5), QTime(14, 7));
    const QString path = copyWithTime(dir, u"png_1536_bytes.png"_s, changed);
    DecodedImage decoded;
    QCOMPARE(decoded.load(path), 0);
    {
        QFile file(path); // reading the picture moved the access time
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2005, 1, 2), QTime(3, 4)),
                                 QFileDevice::FileAccessTime));
    }
    // Times are read from the file on this call, so it must follow the change above. 1536 / 1024
    // gives 1.50, and last access appears without a time of day.
    const FileFactTexts texts = FileFactTexts::forImage(path, decoded);
    QCOMPARE(texts.size, u"32 на 32 пикселей"_s);
    QCOMPARE(texts.depth, u"8 бит на пиксель"_s);
    QCOMPARE(texts.fileSize, u"1.50 килобайт"_s); // a point even in a Russian locale
    QCOMPARE(texts.lastWrite, u"05.03.2004, 14:07"_s);
    QCOMPARE(texts.lastAccess, u"02.01.2005"_s);
    // Not every file system records a creation time; without one the text must be empty.
    const QDateTime born = QFileInfo(path).birthTime();
    QCOMPARE(texts.created, born.isValid() ? born.toString(u"dd.MM.yyyy, HH:mm"_s) : QString());

    // The picture loaded, then the file went away: the boxes stay empty.
    QVERIFY(QFile::remove(path));
    const FileFactTexts gone = FileFactTexts::forImage(path, decoded);
    // Empty, not the dash of a failed load: here the picture is present and only the file is
    // missing.
    QVERIFY(gone.size.isEmpty() && gone.depth.isEmpty() && gone.lastAccess.isEmpty());
}

void TestImaging::factTextsOfFailedLoad()
{
    // An existing file without content and a path that does not exist must look alike: six dashes.
    for (const QString& path : {image(u"broken_empty.jpg"_s), u"no/such/file.jpg"_s}) {
        DecodedImage decoded;
        QVERIFY(decoded.load(path) < 0);
        const FileFactTexts texts = FileFactTexts::forImage(path, decoded);
        for (const QString& text : {texts.size, texts.depth, texts.fileSize, texts.created,
                                    texts.lastWrite, texts.lastAccess})
            QCOMPARE(text, u"-"_s);
    }
}

void TestImaging::listLines()
{
    QCOMPARE(FileFacts::listSizeLine(640, 480, 24), u"640x480x24b"_s);
    QCOMPARE(FileFacts::listSizeLine(0, 480, 24), u"-"_s);
    // 153600 / 1024 is exactly 150, and 182 / 1024 = 0.178 is rounded to two places.
    QCOMPARE(FileFacts::listFileSizeLine(153600), u"150.00 KB"_s);
    QCOMPARE(FileFacts::listFileSizeLine(182), u"0.18 KB"_s);
    // The 59 seconds are dropped, not rounded up to 14:08.
    QCOMPARE(FileFacts::listDateLine(QDateTime(QDate(2004, 3, 5), QTime(14, 7, 59))),
             u"05.03.2004 14:07"_s);
}

QTEST_MAIN(TestImaging)
#include "tst_imaging.moc"
