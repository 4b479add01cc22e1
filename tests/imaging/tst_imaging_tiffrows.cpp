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
    int tile = 0; // strips of 7 rows when 0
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
    if (kind.tile > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, std::uint32_t(kind.tile));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, std::uint32_t(kind.tile));
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 7u);
    }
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
    if (kind.tile > 0) {
        // Edge tiles padded with a colour of their own, which must never show.
        const size_t pixel = size_t(kind.samples) * size_t(bytes);
        const size_t tileRow = size_t(kind.tile) * pixel;
        std::vector<unsigned char> tile(tileRow * size_t(kind.tile));
        for (int ty = 0; ty < height && ok; ty += kind.tile)
            for (int tx = 0; tx < width && ok; tx += kind.tile) {
                std::fill(tile.begin(), tile.end(), 0xFF);
                for (int r = 0; r < kind.tile && ty + r < height; ++r)
                    std::memcpy(&tile[size_t(r) * tileRow],
                                &picture[size_t(ty + r) * size_t(rowBytes) + size_t(tx) * pixel],
                                size_t(std::min(kind.tile, width - tx)) * pixel);
                ok = TIFFWriteTile(tiff, tile.data(), std::uint32_t(tx), std::uint32_t(ty), 0, 0) >=
                     0;
            }
    }
    for (int y = 0; y < height && ok && kind.tile == 0; ++y)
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

    // Tiled, a row of tiles at a time: the picture Qt's whole decode gives, edge tiles cut where
    // the picture ends.
    void tilesSameAsQtsWholeDecode_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("tile");
        QTest::addColumn<bool>("qtReads"); // else compared with Qt's decode of strips
        QTest::newRow("rgb 8, tiles of 64") << 3 << 8 << COMPRESSION_NONE << 64 << true;
        QTest::newRow("rgb 8 lzw, tiles of 32") << 3 << 8 << COMPRESSION_LZW << 32 << true;
        QTest::newRow("rgba 8 deflate") << 4 << 8 << COMPRESSION_ADOBE_DEFLATE << 64 << true;
        QTest::newRow("rgb 16") << 3 << 16 << COMPRESSION_LZW << 48 << true;
        QTest::newRow("rgba 16") << 4 << 16 << COMPRESSION_NONE << 16 << true;
        QTest::newRow("grey 8") << 1 << 8 << COMPRESSION_PACKBITS << 64 << true;
        QTest::newRow("grey 16") << 1 << 16 << COMPRESSION_NONE << 80 << true;
        QTest::newRow("one tile larger than the picture")
            << 3 << 8 << COMPRESSION_LZW << 512 << false;
    }
    void tilesSameAsQtsWholeDecode()
    {
        QFETCH(int, samples);
        QFETCH(int, bits);
        QFETCH(int, compression);
        QFETCH(int, tile);
        QFETCH(bool, qtReads);
        const QSize size(301, 187);
        const int side = 64;
        TiffKind kind{samples, bits, compression};
        kind.tile = tile;
        const QByteArray tiff = makeTiff(size, kind);
        QVERIFY2(!tiff.isEmpty(), "libtiff could not write the file");
        const ImageDecoder::Result ours =
            TiffStripDecoder::decode(tiff, side, ImageDecoder::kThumbnailBudgetBytes);
        QVERIFY2(ours.ok(), "the tile reader declined it");
        QCOMPARE(ours.fullSize, size);
        QCOMPARE(ours.depth, storedDepth(tiff, ImageFormat::Tiff));
        QCOMPARE(ours.image.size(), fittedSize(size, side));
        const QImage reference =
            test::qtReference(qtReads ? tiff : makeTiff(size, {samples, bits, compression}), "tiff",
                              fittedSize(size, side));
        QVERIFY2(!reference.isNull(), "Qt could not read the file");
        QCOMPARE(ours.image.format(), reference.format());
        const test::Difference d = test::compare(ours.image, reference);
        QVERIFY2(d.largest <= 6 && d.mean <= 1.0,
                 qPrintable(u"largest %1, mean %2"_s.arg(d.largest).arg(d.mean)));
        // From its file, a tile at a time, the same picture; the estimate leaves the file out and,
        // but for tiles as large as the picture, holds less than the whole decode.
        QTemporaryDir dir;
        const QString path = test::writtenFile(dir.path(), u"t.tif"_s, tiff);
        QVERIFY(!path.isEmpty());
        const ImageDecoder::Result fromFile =
            ImageDecoder::decodeFile(path, side, ImageDecoder::kThumbnailBudgetBytes);
        QCOMPARE(fromFile.image, ours.image);
        const qint64 estimate = ImageDecoder::estimatedPeakBytes(path, side);
        const qint64 whole = qint64(size.width()) * size.height() * 4;
        QVERIFY2(estimate > 0 && (tile >= size.height() || estimate < whole),
                 qPrintable(QString::number(estimate)));
    }

    // A tile is decoded whole: tiles too large for the budget are refused where strips of the
    // same picture pass; cut tiles give no picture.
    void tilesWithinTheBudget()
    {
        const QSize size(300, 200);
        TiffKind huge{3, 8, COMPRESSION_LZW};
        huge.tile = 2048;
        TiffKind small = huge;
        small.tile = 64;
        const QByteArray hugeTiles = makeTiff(size, huge);
        const QByteArray smallTiles = makeTiff(size, small);
        const QByteArray strips = makeTiff(size, {3, 8, COMPRESSION_LZW});
        const qint64 budget = 4LL << 20;
        QVERIFY(TiffStripDecoder::decode(strips, 48, budget).ok());
        QVERIFY(TiffStripDecoder::decode(smallTiles, 48, budget).ok());
        QVERIFY(!TiffStripDecoder::decode(hugeTiles, 48, budget).ok());
        QVERIFY(TiffStripDecoder::decode(hugeTiles, 48, 64LL << 20).ok());
        QTemporaryDir dir;
        const QString path = test::writtenFile(dir.path(), u"huge.tif"_s, hugeTiles);
        QVERIFY(ImageDecoder::estimatedPeakBytes(path, 48) >= 2048LL * 2048 * 3);
        const QByteArray cut = smallTiles.left(smallTiles.size() / 2);
        QVERIFY(!TiffStripDecoder::decode(cut, 48, ImageDecoder::kThumbnailBudgetBytes).ok());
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
