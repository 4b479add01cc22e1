// HEIC, AVIF, WebP and the previews of camera raw files through the one decoding path: size,
// depth, orientation, reduced decodes, the thumbnail cache, and broken files refused.
#include "ExifFixture.h"
#include "imaging/DecodedImage.h"
#include "imaging/FileFacts.h"
#include "imaging/ImageDecoder.h"
#include "imaging/ThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

QString formatFixture(const QString& name)
{
    return QStringLiteral(LUMAREX_SOURCE_DIR "/tests/fixtures/formats/") + name;
}

// Returns an empty array when the file cannot be opened.
QByteArray readFixture(const QString& name)
{
    QFile file(formatFixture(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The limits leave room for the colour shifts of lossy coding. White has a high red value too, but
// fails on green and blue.
bool isRed(QRgb c)
{
    return qRed(c) > 170 && qGreen(c) < 100 && qBlue(c) < 100;
}

// Every fixture is drawn with red at its stored top left; an upright one turned clockwise
// has it at the top right.
struct Row
{
    // Serves as the file name and as the label of the test row.
    const char* name;
    ImageFormat format;
    // The size as shown, after turning: a stored 64x48 picture with orientation 6 is listed as
    // 48x64.
    int width, height, depth;
    bool turned;
    bool embeddedThumbnail; // a 64x48 thumbnail in the file serves a 48 square
};

const Row kRows[] = {
    {"heic_160x120_thumb.heic", ImageFormat::Heif, 160, 120, 24, false, true},
    {"heic_rgba.heic", ImageFormat::Heif, 64, 48, 32, false, false},
    {"heic_10bit.heic", ImageFormat::Heif, 160, 120, 32, false, false},
    {"avif_160x120_thumb.avif", ImageFormat::Avif, 160, 120, 24, false, true},
    {"avif_rgba.avif", ImageFormat::Avif, 64, 48, 32, false, false},
    {"avif_10bit.avif", ImageFormat::Avif, 160, 120, 32, false, false},
    {"avif_irot_clockwise.avif", ImageFormat::Avif, 120, 160, 24, true, false},
    {"webp_lossy.webp", ImageFormat::Webp, 160, 120, 24, false, false},
    {"webp_lossless_alpha.webp", ImageFormat::Webp, 64, 48, 32, false, false},
    {"webp_exif_orientation_6.webp", ImageFormat::Webp, 120, 160, 24, true, false},
    {"webp_animated.webp", ImageFormat::Webp, 64, 48, 24, false, false},
    // The camera's 64x48 picture, shown by its 32x24 thumbnail; orientation 6 in IFD0.
    {"dng_thumbnail_orientation_6.dng", ImageFormat::CameraRaw, 48, 64, 24, true, false},
};

// Passes only the index into kRows, so Row need not be registered as a Qt metatype.
void addRows()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kRows)); ++i)
        QTest::newRow(kRows[i].name) << i;
}

} // namespace

class TestImagingFormats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesUpright_data() { addRows(); }
    void decodesUpright();
    void reducedDecode_data() { addRows(); }
    void reducedDecode();
    void brokenFilesAreRefused_data() { addRows(); }
    void brokenFilesAreRefused();
    void budgetCheckedBeforeDecoding_data() { addRows(); }
    void budgetCheckedBeforeDecoding();
    void reservedAsTheDecodeHolds_data() { addRows(); }
    void reservedAsTheDecodeHolds();
    void thumbnailCacheServesThem();
    void rawBuiltOnTiffIsNotReadAsTiff();
    void rawJpegPreviewTakesTheJpegPath();
    void overlayPastItsStatedSizeIsRefusedBeforeItsCanvas();
    void contentDecidesFormat_data();
    void contentDecidesFormat();
};

void TestImagingFormats::decodesUpright()
{
    QFETCH(int, row);
    const Row& r = kRows[row];
    const QString path = formatFixture(QString::fromLatin1(r.name));
    const ImageDecoder::Result result = ImageDecoder::decodeFile(path);
    QVERIFY2(result.ok(), r.name);
    QCOMPARE(result.format, r.format);
    QCOMPARE(result.fullSize, QSize(r.width, r.height));
    QCOMPARE(result.depth, r.depth);
    const QImage& up = result.image;
    // For a raw file the decoded image is the embedded preview, which is smaller than the size
    // reported for the picture.
    if (r.format != ImageFormat::CameraRaw)
        QCOMPARE(up.size(), result.fullSize);
    QVERIFY2((up.height() > up.width()) == (r.height > r.width),
             "the picture stands as it is shown");
    // A tenth of the way in from the corner, away from blurred edges. An upright 160x120 picture
    // is probed at (16,12) and, for the opposite side, at (143,12); a turned 120x160 one at
    // (107,16) and (12,16).
    const QPoint redCorner(r.turned ? up.width() - 1 - up.width() / 10 : up.width() / 10,
                           up.height() / 10);
    QVERIFY2(isRed(up.pixel(redCorner)),
             qPrintable(u"%1: no red at %2,%3"_s.arg(QString::fromLatin1(r.name))
                            .arg(redCorner.x())
                            .arg(redCorner.y())));
    const QPoint opposite(r.turned ? up.width() / 10 : up.width() - 1 - up.width() / 10,
                          up.height() / 10);
    // Without this check, a picture that is red all over would pass.
    QVERIFY(!isRed(up.pixel(opposite)));

    // The facts the panes and dialogs show come from the same decode.
    DecodedImage decoded;
    // load() gives 0 on success; the test of broken files expects a negative value.
    QCOMPARE(decoded.load(path), 0);
    const std::optional<FileFacts> facts = FileFacts::read(path, decoded);
    QVERIFY(facts);
    QCOMPARE(facts->sizeText(), u"%1 на %2 пикселей"_s.arg(r.width).arg(r.height));
    QCOMPARE(facts->depthText(), u"%1 бит на пиксель"_s.arg(r.depth));
}

void TestImagingFormats::reducedDecode()
{
    QFETCH(int, row);
    const Row& r = kRows[row];
    const ImageDecoder::Result result = ImageDecoder::decodeFile(
        formatFixture(QString::fromLatin1(r.name)), 48, ImageDecoder::kThumbnailBudgetBytes);
    QVERIFY(result.ok());
    QCOMPARE(result.fullSize, QSize(r.width, r.height));
    // The fit rule works on the upright picture and is not symmetric: 4:3 fits a 48 square as
    // 48x35, 3:4 as 36x48. The raw file's 24x32 preview is never enlarged.
    const QSize expected = r.format == ImageFormat::CameraRaw ? QSize(24, 32)
                           : r.height > r.width               ? QSize(36, 48)
                                                              : QSize(48, 35);
    QCOMPARE(result.image.size(), expected);
    QCOMPARE(result.fromEmbeddedThumbnail, r.embeddedThumbnail);
}

void TestImagingFormats::brokenFilesAreRefused()
{
    QFETCH(int, row);
    const Row& r = kRows[row];
    const QByteArray whole = readFixture(QString::fromLatin1(r.name));
    // An unreadable fixture would give empty variants, which are refused for the wrong reason.
    QVERIFY(!whole.isEmpty());
    QTemporaryDir dir;
    const struct
    {
        const char* what;
        QByteArray bytes;
    } variants[] = {
        {"cut to its first 40 bytes", whole.left(40)},
        {"cut in the middle", whole.left(whole.size() / 2)},
        {"last quarter missing", whole.left(whole.size() * 3 / 4)},
    };
    for (const auto& v : variants) {
        const QString path = dir.filePath(QString::fromLatin1(r.name));
        QFile file(path);
        // The three variants share one path, so each must replace the one before it completely.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(v.bytes);
        file.close();
        // 0 asks for the full picture and 48 for a reduced one. Both must refuse, so a thumbnail
        // that survived the cut may not stand in for a damaged file.
        for (int side : {0, 48}) {
            QVERIFY2(!ImageDecoder::decodeFile(path, side).ok(),
                     qPrintable(u"%1, %2, side %3"_s
                                    .arg(QString::fromLatin1(r.name), QString::fromLatin1(v.what))
                                    .arg(side)));
        }
        // What the dialogs then show for it.
        DecodedImage decoded;
        QVERIFY(decoded.load(path) < 0);
        const FileFactTexts texts = FileFactTexts::forImage(path, decoded);
        QCOMPARE(texts.size, u"-"_s);
        QCOMPARE(texts.depth, u"-"_s);
    }
}

void TestImagingFormats::budgetCheckedBeforeDecoding()
{
    QFETCH(int, row);
    const Row& r = kRows[row];
    const QByteArray data = readFixture(QString::fromLatin1(r.name));
    // Far less than the smallest of these pictures needs.
    QVERIFY(!ImageDecoder::decodeData(data, 0, 1024).ok());
    // The same bytes decode with 4 MiB, so the refusal above is due to the budget and not to the
    // data. The largest picture here needs 160 x 120 x 4 = 76,800 bytes.
    QVERIFY(ImageDecoder::decodeData(data, 0, 4 << 20).ok());
}

// What work ahead reserves from the header is what the decoder will ask of its budget: enough
// for it to run, and for a thumbnail or a scaled lossy decode far less than the whole picture.
void TestImagingFormats::reservedAsTheDecodeHolds()
{
    QFETCH(int, row);
    const Row& r = kRows[row];
    if (r.format == ImageFormat::CameraRaw)
        QSKIP("raw previews are read by the helper");
    const QString path = formatFixture(QString::fromLatin1(r.name));
    const qint64 fileBytes = QFileInfo(path).size();
    const qint64 whole = ImageDecoder::estimatedPeakBytes(path, 0);
    const qint64 reduced = ImageDecoder::estimatedPeakBytes(path, 48);
    QVERIFY(ImageDecoder::decodeFile(path, 0, whole - fileBytes).ok());
    QVERIFY(ImageDecoder::decodeFile(path, 48, reduced - fileBytes).ok());
    QVERIFY(whole >= fileBytes + qint64(r.width) * r.height * 4);
    const QByteArray name(r.name);
    if (r.embeddedThumbnail || name == "webp_lossy.webp")
        QVERIFY2(reduced < whole / 3, qPrintable(u"%1 of %2"_s.arg(reduced).arg(whole)));
    // An animation whose first frame covers its canvas is scaled as it is decoded.
    if (name == "webp_animated.webp")
        QVERIFY2(reduced < whole, qPrintable(u"%1 of %2"_s.arg(reduced).arg(whole)));
}

void TestImagingFormats::thumbnailCacheServesThem()
{
    // A second cache finds the first one's shared thumbnails and reads only the file's header
    // for the depth.
    QTemporaryDir shared;
    ThumbnailCache::Options options;
    options.freedesktopRoot = shared.path();
    for (int round = 0; round < 2; ++round) {
        // Created anew in each round, so nothing held in memory carries over; only the shared
        // folder does.
        ThumbnailCache cache(options);
        for (const Row& r : kRows) {
            const QString path = formatFixture(QString::fromLatin1(r.name));
            // The first request starts the work and returns Pending, so it is repeated until the
            // state changes. The request after it then fetches the finished result.
            QTRY_VERIFY2(cache.request(path, 64).state != ThumbnailCache::State::Pending, r.name);
            const ThumbnailCache::Thumbnail t = cache.request(path, 64);
            QCOMPARE(t.state, ThumbnailCache::State::Ready);
            QCOMPARE(t.fullSize, QSize(r.width, r.height));
            QCOMPARE(t.depth, r.depth);
            QVERIFY(t.image.width() <= 64 && t.image.height() <= 64);
            QVERIFY(!t.image.isNull());
        }
    }
    QVERIFY2(!QDir(shared.filePath(u"normal"_s)).isEmpty(), "the shared cache was written");
}

void TestImagingFormats::rawBuiltOnTiffIsNotReadAsTiff()
{
    const QByteArray dng = readFixture(u"dng_thumbnail_orientation_6.dng"_s);
    // A DNG starts with an ordinary TIFF header, so the first 64 bytes cannot tell the two apart;
    // only the directories in the whole data can.
    QCOMPARE(sniffImageFormat(dng.left(64)), ImageFormat::Tiff);
    QCOMPARE(detectImageFormat(dng), ImageFormat::CameraRaw);
    // Without its raw directory the same file is a plain two-page TIFF again.
    QByteArray plain = dng;
    // The bytes are tag 50706, DNGVersion, and type 1, both with the low byte first.
    const qsizetype dngVersion = plain.indexOf(QByteArrayView("\x12\xC6\x01\x00", 4));
    QVERIFY(dngVersion > 0);
    plain[dngVersion] = 0x13; // another, unknown tag
    // A complete entry start: tag 262, type 3, count 1 and value 32803, the colour filter array.
    // The value begins at offset 8 of the entry, which is where the two bytes are replaced below.
    qsizetype cfa = plain.indexOf(QByteArrayView("\x06\x01\x03\x00\x01\x00\x00\x00\x23\x80", 10));
    QVERIFY(cfa > 0);
    plain[cfa + 8] = 0x01; // PhotometricInterpretation: black is zero
    plain[cfa + 9] = 0x00;
    QCOMPARE(detectImageFormat(plain), ImageFormat::Tiff);
}

namespace {

// A DNG as cameras write them, which no Debian tool makes: IFD0 an old-style JPEG preview
// (JPEGInterchangeFormat, no sample layout) with orientation 6, the 32x24 colour-filter-array
// data in a SubIFD.
QByteArray dngWithJpegPreview(const QByteArray& jpeg)
{
    QByteArray out;
    // Low byte first, to match the "II" at the start of the file.
    auto u16 = [&out](quint16 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xFFFF));
        u16(quint16(v >> 16));
    };
    // One directory entry of 12 bytes: 2 + 2 + 4 + 4. Data of up to four bytes stands in the value
    // field itself, which is why the short texts below are written as numbers; larger data is
    // given by its offset.
    auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        u32(value);
    };
    // The entry counts must equal the number of entry() calls below, or the offsets computed from
    // them point to the wrong places. Here IFD0 lies at 8, the SubIFD at 8 + 2 + 108 + 4 = 122,
    // the raw data at 122 + 2 + 132 + 4 = 260 and the JPEG at 260 + 1536 = 1796.
    constexpr quint32 kIfd0 = 8, kIfd0Entries = 9;
    constexpr quint32 kSub = kIfd0 + 2 + kIfd0Entries * 12 + 4, kSubEntries = 11;
    constexpr quint32 kRaw = kSub + 2 + kSubEntries * 12 + 4, kRawBytes = 32 * 24 * 2;
    const quint32 jpegAt = kRaw + kRawBytes;
    out.append("II*\0", 4);
    u32(kIfd0);
    u16(kIfd0Entries);
    // Entries stand in ascending order of their tags, as TIFF requires.
    entry(254, 4, 1, 1);          // a reduced-resolution picture
    entry(271, 2, 4, 0x00786D4C); // Make "Lmx"
    entry(272, 2, 4, 0x00747354); // Model "Tst"
    entry(274, 3, 1, 6);          // Orientation
    entry(330, 4, 1, kSub);       // SubIFDs
    entry(513, 4, 1, jpegAt);     // JPEGInterchangeFormat
    entry(514, 4, 1, quint32(jpeg.size()));
    entry(50706, 1, 4, 0x00000401); // DNGVersion 1.4.0.0
    entry(50708, 2, 4, 0x00747354); // UniqueCameraModel
    // A next-directory offset of 0 ends the chain; the SubIFD is reached only through tag 330.
    u32(0);
    u16(kSubEntries);
    entry(254, 4, 1, 0);
    entry(256, 4, 1, 32);
    entry(257, 4, 1, 24);
    entry(258, 3, 1, 16);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 32803); // colour filter array
    entry(273, 4, 1, kRaw);
    entry(277, 3, 1, 1);
    entry(279, 4, 1, kRawBytes);
    entry(33421, 3, 2, 0x00020002); // CFARepeatPatternDim 2x2
    entry(33422, 1, 4, 0x02010100); // CFAPattern RGGB
    u32(0);
    // Filler for 768 sensor values of 16 bits; the product wraps past 65535 near the end, which
    // does no harm.
    for (quint32 i = 0; i < kRawBytes / 2; ++i)
        u16(quint16(i * 97));
    // The JPEG comes last, so cutting bytes off the end damages only the preview.
    return out + jpeg;
}

} // namespace

void TestImagingFormats::rawJpegPreviewTakesTheJpegPath()
{
    QImage stored(64, 48, QImage::Format_RGB32);
    stored.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the image is finished before it
    // is encoded. Orientation 6 will bring the red square to the top right.
    QPainter(&stored).fillRect(0, 0, 16, 16, Qt::red);
    const QByteArray dng = dngWithJpegPreview(test::encodeJpeg(stored, 95));
    QCOMPARE(detectImageFormat(dng), ImageFormat::CameraRaw);
    for (int side : {0, 12}) {
        const ImageDecoder::Result result = ImageDecoder::decodeData(dng, side);
        QVERIFY2(result.ok(), "the JPEG preview decodes");
        QCOMPARE(result.format, ImageFormat::CameraRaw);
        QCOMPARE(result.fullSize, QSize(24, 32)); // the camera's 32x24, turned
        QCOMPARE(result.depth, 24);
        const QImage& up = result.image;
        // Unlike fullSize, this follows the JPEG: 64x48 turned is 48x64, and fitted to a side of
        // 12 it becomes 9x12.
        QCOMPARE(up.size(), side ? QSize(9, 12) : QSize(48, 64));
        QVERIFY(isRed(up.pixel(up.width() - 1 - up.width() / 10, up.height() / 10)));
        QVERIFY(!isRed(up.pixel(up.width() / 10, up.height() / 10)));
    }
    // The preview cut short is refused.
    QVERIFY(!ImageDecoder::decodeData(dng.left(dng.size() - 10)).ok());
}

namespace {

qint64 peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// An overlay of a 64x42288 picture whose canvas says 32701x33284 (found by fuzzing): refused
// without the three planes of a gigabyte each that libheif would make for it.
void TestImagingFormats::overlayPastItsStatedSizeIsRefusedBeforeItsCanvas()
{
    QFile file(QStringLiteral(LUMAREX_SOURCE_DIR
                              "/fuzz/imaging/corpus-heif/overlay-canvas-past-its-stated-size"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray crafted = file.readAll();
    const ImageFormat format = detectImageFormat(crafted);
    QVERIFY(format == ImageFormat::Heif || format == ImageFormat::Avif);
    const qint64 before = peakResidentKiB();
    for (int side : {0, 160})
        QVERIFY(!ImageDecoder::decodeData(crafted, side, 4LL << 30).ok());
    QCOMPARE_LT(peakResidentKiB() - before, 256 * 1024);
}

void TestImagingFormats::contentDecidesFormat_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<ImageFormat>("format");
    // Builds the box that opens an HEIF, AVIF or MP4 file: size, "ftyp", major brand, four bytes
    // of version, compatible brands.
    auto ftyp = [](QByteArrayView major, QByteArrayView compatible) {
        QByteArray box(4, '\0');
        box += "ftyp";
        box += major.toByteArray();
        box += QByteArray(4, '\0');
        box += compatible.toByteArray();
        // The size is a big-endian 32-bit number, and its last byte is enough for boxes this
        // short: "heic" with two compatible brands gives 4 + 4 + 4 + 4 + 8 = 24. The zeros added
        // afterwards lie outside the box.
        box[3] = char(box.size());
        return box + QByteArray(16, '\0');
    };
    QTest::newRow("HEIC") << ftyp("heic", "mif1heic") << ImageFormat::Heif;
    QTest::newRow("generic HEIF") << ftyp("mif1", "mif1") << ImageFormat::Heif;
    QTest::newRow("AVIF") << ftyp("avif", "mif1miaf") << ImageFormat::Avif;
    // The major brand mif1 is generic, so the compatible brands have to decide.
    QTest::newRow("AVIF among the compatible brands")
        << ftyp("mif1", "mif1avif") << ImageFormat::Avif;
    QTest::newRow("an MP4 film is no picture") << ftyp("isom", "iso2mp41") << ImageFormat::Unknown;
    // The length is given explicitly here and below because the data contains zero bytes, at which
    // a plain C string would end.
    QTest::newRow("WebP") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << ImageFormat::Webp;
    QTest::newRow("a RIFF sound is no picture")
        << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << ImageFormat::Unknown;
    QTest::newRow("Olympus ORF") << QByteArray("IIRO\x08\0\0\0", 8) << ImageFormat::CameraRaw;
    QTest::newRow("Olympus ORF, big-endian")
        << QByteArray("MMOR\0\0\0\x08", 8) << ImageFormat::CameraRaw;
    QTest::newRow("Panasonic RW2") << QByteArray("IIU\0\x08\0\0\0", 8) << ImageFormat::CameraRaw;
    // A TIFF header as well; the "CR" at offset 8 is what marks the raw file.
    QTest::newRow("Canon CR2") << QByteArray("II*\0\x10\0\0\0CR\x02\0", 12)
                               << ImageFormat::CameraRaw;
    QTest::newRow("plain TIFF") << QByteArray("II*\0\x08\0\0\0\0\0\0\0\0\0", 14)
                                << ImageFormat::Tiff;
}

void TestImagingFormats::contentDecidesFormat()
{
    QFETCH(QByteArray, head);
    QFETCH(ImageFormat, format);
    // Only bytes are passed, so no file name or extension can influence the answer.
    QCOMPARE(detectImageFormat(head), format);
    // Whatever the first bytes promise, a file with nothing behind them does not decode.
    QVERIFY(!ImageDecoder::decodeData(head).ok());
}

// Decoding and painting into a QImage work without a GUI application.
QTEST_GUILESS_MAIN(TestImagingFormats)
#include "tst_imaging_formats.moc"
