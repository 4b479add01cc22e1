// Strip-based TIFF thumbnails read row by row: the same pictures as Qt's whole decode scaled
// smoothly; the kinds the row reader leaves to Qt (turned, premultiplied, palette) still
// come out as Qt makes them; broken files refused.
#include "ReducedReference.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/ImageDecoder.h"
#include "imaging/ImageFormat.h"
#include "imaging/TiffStripDecoder.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <vector>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

struct TiffKind
{
    int samples; // 1 grey (or palette), 3 RGB, 4 RGB and alpha
    int bits;
    int compression;
    int orientation = ORIENTATION_TOPLEFT;
    int extra = EXTRASAMPLE_UNASSALPHA;
    bool palette = false;
};

// Written by libtiff into a temporary file (its client interface over memory would need more
// code than the test), in exactly the kind asked for.
QByteArray makeTiff(QSize size, const TiffKind& kind)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(u"t.tif"_s));
    TIFF* tiff = TIFFOpen(path.constData(), "w");
    if (!tiff)
        return {};
    const int width = size.width(), height = size.height();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(kind.samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(kind.bits));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, std::uint16_t(kind.compression));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, std::uint16_t(kind.orientation));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 kind.palette ? PHOTOMETRIC_PALETTE
                              : (kind.samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB));
    if (kind.compression == COMPRESSION_LZW || kind.compression == COMPRESSION_ADOBE_DEFLATE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (kind.samples == 4) {
        const std::uint16_t extra = std::uint16_t(kind.extra);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    std::vector<std::uint16_t> map(256);
    if (kind.palette) {
        for (int i = 0; i < 256; ++i)
            map[size_t(i)] = std::uint16_t(i * 257);
        std::vector<std::uint16_t> green(map.rbegin(), map.rend());
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), green.data(), map.data());
    }
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 7u);
    const int bytes = kind.bits / 8;
    const qsizetype rowBytes = qsizetype(width) * kind.samples * bytes;
    std::vector<unsigned char> picture(size_t(rowBytes) * size_t(height));
    QRandomGenerator random(11);
    const int top = (1 << kind.bits) - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < kind.samples; ++c) {
                const int base = c == 0   ? x * top / width
                                 : c == 1 ? y * top / height
                                 : c == 2 ? (x + y) * top / (width + height)
                                          : top / 4 + (x * top / 2) / width;
                const int grain = int(random.bounded(quint32(top / 10 + 1))) - top / 20;
                const int v = std::clamp(base + grain, 0, top);
                unsigned char* at =
                    &picture[size_t(y) * size_t(rowBytes) +
                             (size_t(x) * size_t(kind.samples) + size_t(c)) * size_t(bytes)];
                if (bytes == 2) {
                    const auto s = std::uint16_t(v);
                    std::memcpy(at, &s, 2);
                } else {
                    *at = static_cast<unsigned char>(v);
                }
            }
    bool ok = true;
    for (int y = 0; y < height && ok; ++y)
        ok = TIFFWriteScanline(tiff, &picture[size_t(y) * size_t(rowBytes)], std::uint32_t(y), 0) >=
             0;
    TIFFClose(tiff);
    QFile file(QFile::decodeName(path));
    if (!ok || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TestImagingTiffRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsQtsWholeDecode_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("palette");
        QTest::addColumn<bool>("byRows"); // the row reader takes it
        const int unassociated = EXTRASAMPLE_UNASSALPHA;
        const int topLeft = ORIENTATION_TOPLEFT;
        QTest::newRow("rgb 8") << 3 << 8 << COMPRESSION_NONE << topLeft << unassociated << false
                               << true;
        QTest::newRow("rgb 8 lzw")
            << 3 << 8 << COMPRESSION_LZW << topLeft << unassociated << false << true;
        QTest::newRow("rgba 8 deflate")
            << 4 << 8 << COMPRESSION_ADOBE_DEFLATE << topLeft << unassociated << false << true;
        QTest::newRow("rgb 16") << 3 << 16 << COMPRESSION_NONE << topLeft << unassociated << false
                                << true;
        QTest::newRow("rgba 16 packbits")
            << 4 << 16 << COMPRESSION_PACKBITS << topLeft << unassociated << false << true;
        QTest::newRow("grey 8") << 1 << 8 << COMPRESSION_NONE << topLeft << unassociated << false
                                << true;
        QTest::newRow("grey 16 lzw")
            << 1 << 16 << COMPRESSION_LZW << topLeft << unassociated << false << true;
        QTest::newRow("turned") << 3 << 8 << COMPRESSION_NONE << int(ORIENTATION_RIGHTTOP)
                                << unassociated << false << false;
        QTest::newRow("premultiplied alpha") << 4 << 8 << COMPRESSION_NONE << topLeft
                                             << int(EXTRASAMPLE_ASSOCALPHA) << false << false;
        QTest::newRow("palette") << 1 << 8 << COMPRESSION_NONE << topLeft << unassociated << true
                                 << false;
    }
    void sameAsQtsWholeDecode()
    {
        QFETCH(int, samples);
        QFETCH(int, bits);
        QFETCH(int, compression);
        QFETCH(int, orientation);
        QFETCH(int, extra);
        QFETCH(bool, palette);
        QFETCH(bool, byRows);
        const QSize size(301, 187);
        const int side = 64;
        const QByteArray tiff =
            makeTiff(size, {samples, bits, compression, orientation, extra, palette});
        QVERIFY2(!tiff.isEmpty(), "libtiff could not write the file");
        QCOMPARE(TiffStripDecoder::decode(tiff, side, ImageDecoder::kThumbnailBudgetBytes).ok(),
                 byRows);
        const ImageDecoder::Result ours = ImageDecoder::decodeData(tiff, side);
        QVERIFY2(ours.ok(), "the decode failed");
        const QSize upright = orientation == ORIENTATION_RIGHTTOP ? size.transposed() : size;
        QCOMPARE(ours.fullSize, upright);
        QCOMPARE(ours.format, ImageFormat::Tiff);
        QCOMPARE(ours.image.size(), fittedSize(upright, side));
        const QString difference = test::differenceFromQt(ours.image, tiff, "tiff", upright);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Read from its file a strip at a time, the same picture and facts as from its bytes; the
    // estimate of what it holds then leaves the file's bytes out.
    void fileAndBytesAgree()
    {
        const QByteArray tiff = makeTiff(QSize(300, 200), {4, 8, COMPRESSION_LZW});
        QTemporaryDir dir;
        const test::FileAndBytes both = test::decodedBothWays(dir.path(), u"a.tif"_s, tiff, 48);
        QVERIFY(both.fromFile.ok());
        QCOMPARE(both.fromFile.image, both.fromBytes.image);
        QCOMPARE(both.fromFile.fullSize, QSize(300, 200));
        QCOMPARE(both.fromFile.depth, storedDepth(tiff, ImageFormat::Tiff));
        QCOMPARE(both.fromFile.depth, 32);
        QVERIFY2(both.pauses >= 200, qPrintable(u"%1 pauses"_s.arg(both.pauses)));
        const qint64 estimate = ImageDecoder::estimatedPeakBytes(both.path, 48);
        QVERIFY2(estimate > 0 && estimate < tiff.size(), qPrintable(QString::number(estimate)));
        // Whole, it holds the file and the picture.
        QVERIFY(ImageDecoder::estimatedPeakBytes(both.path, 0) >= tiff.size() + 300 * 200 * 4);
    }

    // Cut in its strips or with a strip pointing past the file: no picture.
    void brokenFilesRefused()
    {
        const QByteArray good = makeTiff(QSize(200, 150), {3, 8, COMPRESSION_LZW});
        QVERIFY(TiffStripDecoder::decode(good, 48, ImageDecoder::kThumbnailBudgetBytes).ok());
        const QByteArray cut = good.left(good.size() / 2);
        QVERIFY(!TiffStripDecoder::decode(cut, 48, ImageDecoder::kThumbnailBudgetBytes).ok());
        QVERIFY(!TiffStripDecoder::decode(good, 48, 4096).ok());
        QVERIFY(!TiffStripDecoder::decode(QByteArray("II*\0", 4), 48,
                                          ImageDecoder::kThumbnailBudgetBytes)
                     .ok());
    }
};

QTEST_GUILESS_MAIN(TestImagingTiffRows)
#include "tst_imaging_tiffrows.moc"
