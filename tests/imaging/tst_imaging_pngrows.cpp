// PNG thumbnails read row by row: the same pictures as Qt's whole decode scaled smoothly, for
// every colour type, bit depth, transparency and interlacing; broken files still refused.
#include "ReducedReference.h"
#include "imaging/AreaReducer.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/ImageDecoder.h"
#include "imaging/PngRowDecoder.h"

#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <png.h>

#include <algorithm>
#include <vector>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

struct PngKind
{
    int colourType;
    int bitDepth;
    bool trns;
    bool interlaced;
};

void appendTo(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// A picture with gradients, grain and (where the kind has it) varying transparency, written
// by libpng in exactly the kind asked for.
QByteArray makePng(int width, int height, const PngKind& kind, quint32 seed)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendTo, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), kind.bitDepth, kind.colourType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const int levels = 1 << kind.bitDepth;
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(static_cast<size_t>(levels));
        std::vector<png_byte> alpha(static_cast<size_t>(levels));
        for (int i = 0; i < levels; ++i) {
            palette[size_t(i)] = {png_byte(i * 255 / (levels - 1)),
                                  png_byte(255 - i * 255 / (levels - 1)), png_byte((i * 97) % 256)};
            alpha[size_t(i)] = png_byte((i * 53) % 256);
        }
        png_set_PLTE(png, info, palette.data(), levels);
        if (kind.trns)
            png_set_tRNS(png, info, alpha.data(), levels, nullptr);
    } else if (kind.trns) {
        png_color_16 transparent{};
        transparent.gray = png_uint_16(levels / 3);
        transparent.red = png_uint_16(levels / 3);
        transparent.green = png_uint_16(levels / 3);
        transparent.blue = png_uint_16(levels / 3);
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    if (kind.bitDepth == 16)
        png_set_swap(png);
    if (kind.bitDepth < 8)
        png_set_packing(png);
    const int channels = png_get_channels(png, info);
    const int bytes = kind.bitDepth == 16 ? 2 : 1;
    const int maxLevel = levels - 1;
    QRandomGenerator random(seed);
    std::vector<png_byte> rows(size_t(width) * size_t(channels) * size_t(bytes) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const int base = (c % 3 == 0   ? x * maxLevel / width
                                  : c % 3 == 1 ? y * maxLevel / height
                                               : (x + y) * maxLevel / (width + height));
                int v = base + int(random.bounded(quint32(std::max(1, levels / 8)))) - levels / 16;
                // Exactly the transparent colour in a band, so that tRNS has work to do.
                if (kind.trns && kind.colourType != PNG_COLOR_TYPE_PALETTE && y % 7 == 0)
                    v = levels / 3;
                v = std::clamp(v, 0, maxLevel);
                const size_t at =
                    ((size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)) *
                    size_t(bytes);
                if (bytes == 2) {
                    const auto s = quint16(v);
                    std::memcpy(&rows[at], &s, 2);
                } else {
                    rows[at] = png_byte(v);
                }
            }
        }
    }
    std::vector<png_bytep> pointers(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        pointers[size_t(y)] = &rows[size_t(y) * size_t(width) * size_t(channels) * size_t(bytes)];
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

const PngKind kRgb8{PNG_COLOR_TYPE_RGB, 8, false, false};

} // namespace

class TestImagingPngRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsQtsWholeDecode_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<bool>("trns");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("side");
        const QSize odd(333, 211);
        struct Case
        {
            const char* name;
            int colourType, bitDepth;
            bool trns, interlaced;
            QSize size;
            int side;
        };
        const Case cases[] = {
            {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, false, odd, 64},
            {"rgb 8 interlaced", PNG_COLOR_TYPE_RGB, 8, false, true, odd, 64},
            {"rgb 8 tRNS", PNG_COLOR_TYPE_RGB, 8, true, false, odd, 64},
            {"rgba 8", PNG_COLOR_TYPE_RGBA, 8, false, false, odd, 64},
            {"rgba 8 interlaced", PNG_COLOR_TYPE_RGBA, 8, false, true, odd, 64},
            {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, false, odd, 64},
            {"rgba 16", PNG_COLOR_TYPE_RGBA, 16, false, false, odd, 64},
            {"rgba 16 interlaced", PNG_COLOR_TYPE_RGBA, 16, false, true, odd, 64},
            {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false, odd, 64},
            {"palette 8 tRNS", PNG_COLOR_TYPE_PALETTE, 8, true, false, odd, 64},
            {"palette 4 tRNS interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true, odd, 64},
            {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false, false, odd, 64},
            {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false, odd, 64},
            {"grey 2 interlaced", PNG_COLOR_TYPE_GRAY, 2, false, true, odd, 64},
            {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, false, odd, 64},
            {"grey 8 tRNS", PNG_COLOR_TYPE_GRAY, 8, true, false, odd, 64},
            {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false, odd, 64},
            {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, odd, 64},
            {"grey alpha 16 interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, true, odd, 64},
            // Kept at its own size, one reduced pixel per source pixel.
            {"smaller than the side", PNG_COLOR_TYPE_RGBA, 8, false, false, QSize(40, 30), 64},
            {"interlaced, smaller than one block", PNG_COLOR_TYPE_RGB, 8, false, true, QSize(5, 3),
             64},
            // One reduced row of 64 pixels, each source pixel split between two of them.
            {"a strip", PNG_COLOR_TYPE_RGB, 8, false, false, QSize(500, 3), 64},
            {"a column", PNG_COLOR_TYPE_RGB, 8, false, true, QSize(3, 500), 64},
            {"a large reduction", PNG_COLOR_TYPE_RGB, 8, false, false, QSize(1999, 1001), 7},
        };
        for (const Case& c : cases)
            QTest::newRow(c.name) << c.colourType << c.bitDepth << c.trns << c.interlaced << c.size
                                  << c.side;
    }
    void sameAsQtsWholeDecode()
    {
        QFETCH(int, colourType);
        QFETCH(int, bitDepth);
        QFETCH(bool, trns);
        QFETCH(bool, interlaced);
        QFETCH(QSize, size);
        QFETCH(int, side);
        const QByteArray png =
            makePng(size.width(), size.height(), {colourType, bitDepth, trns, interlaced}, 7);
        const ImageDecoder::Result ours = ImageDecoder::decodeData(png, side);
        QVERIFY2(ours.ok(), "the decode failed");
        QCOMPARE(ours.fullSize, size);
        QCOMPARE(ours.format, ImageFormat::Png);
        QCOMPARE(ours.image.size(), fittedSize(size, side));
        const QString difference = test::differenceFromQt(ours.image, png, "png", size);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The same bytes read from a file (piece by piece) and from memory give the same picture.
    void fileAndBytesAgree()
    {
        const QByteArray png = makePng(300, 200, {PNG_COLOR_TYPE_RGBA, 8, false, true}, 3);
        QTemporaryDir dir;
        const test::FileAndBytes both = test::decodedBothWays(dir.path(), u"a.png"_s, png, 48);
        QVERIFY(both.fromFile.ok());
        QCOMPARE(both.fromFile.image, both.fromBytes.image);
        QCOMPARE(both.fromFile.depth, 32);
        QCOMPARE(both.fromFile.fullSize, QSize(300, 200));
        QVERIFY2(both.pauses > 3, qPrintable(u"%1 pauses"_s.arg(both.pauses)));
    }

    // Cut files, damaged bytes and headers of impossible sizes: no picture, as before.
    void brokenFilesRefused_data()
    {
        QTest::addColumn<QByteArray>("png");
        const QByteArray good = makePng(200, 150, kRgb8, 5);
        QTest::newRow("cut in its pixels") << good.left(good.size() / 2);
        QTest::newRow("cut before its end chunk") << good.left(good.size() - 12);
        QByteArray damaged = good;
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
        QTest::newRow("a byte of its pixels changed") << damaged;
        QByteArray huge = good.left(33 + 12);
        // IHDR of 900000 x 900000 (CRC left wrong too) over the pixels of a small picture.
        const char side[4] = {0x00, 0x0D, char(0xBB), char(0xA0)};
        huge.replace(16, 4, QByteArray(side, 4));
        huge.replace(20, 4, QByteArray(side, 4));
        QTest::newRow("a header far larger than the file") << huge;
    }
    void brokenFilesRefused()
    {
        QFETCH(QByteArray, png);
        QVERIFY(!test::rowsOf<PngRowDecoder>(png, 64).ok());
        QVERIFY(!ImageDecoder::decodeData(png, 64).ok());
        QVERIFY(!ImageDecoder::decodeData(png, 0).ok());
    }

    // The reader's own memory is counted from the header: a reduced picture of a large side
    // of an interlaced file passes a small budget and is refused before a row is read.
    void budgetCheckedFromTheHeader()
    {
        const QByteArray png = makePng(600, 400, {PNG_COLOR_TYPE_RGB, 8, false, true}, 9);
        QVERIFY(test::rowsOf<PngRowDecoder>(png, 600, 16LL << 20).ok());
        QVERIFY(!test::rowsOf<PngRowDecoder>(png, 600, 4LL << 20).ok());
        QVERIFY(test::rowsOf<PngRowDecoder>(png, 64, 1LL << 20).ok());
    }

    // Rows out of order or a pixel short give no picture, not a half-made one.
    void reducerWantsEveryPixel()
    {
        const std::vector<quint8> row(10 * 3, 200);
        AreaReducer inOrder(QSize(10, 4), QSize(5, 2), AreaReducer::Pixels::Rgb8, false);
        inOrder.addRow(0, row.data());
        inOrder.addRow(2, row.data());
        inOrder.addRow(1, row.data());
        QVERIFY(inOrder.result().isNull());
        inOrder.addRow(2, row.data());
        inOrder.addRow(3, row.data());
        const QImage done = inOrder.result();
        QCOMPARE(done.size(), QSize(5, 2));
        QCOMPARE(done.pixel(4, 1), qRgb(200, 200, 200));

        AreaReducer passes(QSize(10, 4), QSize(5, 2), AreaReducer::Pixels::Rgb8, true);
        for (int y = 0; y < 4; ++y)
            passes.addPassRow(y, 0, 2, row.data(), 5);
        QVERIFY(passes.result().isNull());
        passes.addPassRow(0, 1, 2, row.data(), 6); // past the row's end: ignored
        QVERIFY(passes.result().isNull());
    }
};

QTEST_GUILESS_MAIN(TestImagingPngRows)
#include "tst_imaging_pngrows.moc"
