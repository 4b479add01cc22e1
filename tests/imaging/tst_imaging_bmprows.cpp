// Bitmap thumbnails read row by row: the same pictures as Qt's whole decode scaled smoothly, for
// every depth, mask, header, run-length coding and either way up; what the reader leaves to Qt
// still comes out as Qt makes it; cut and impossible files refused.
#include "BitmapBuilder.h"
#include "ReducedReference.h"
#include "imaging/BmpRowDecoder.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/ImageDecoder.h"
#include "support/TestProgram.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// Bands of a few palette indices, with a stray pixel now and then, so that a run-length coder
// writes runs and pixels as they are.
int bandedIndex(int x, int r, int levels)
{
    if ((x * 7 + r * 3) % 13 == 0)
        return (x + r) % levels;
    return (x / 9 + r / 4) % levels;
}

// Rows of indices as a run-length stream of 8 or 4 bits: an end of row after every row but the
// last, an end mark after that.
QByteArray runLengths(int width, int rows, bool four, int levels)
{
    QByteArray out;
    auto at = [&](int x, int r) { return bandedIndex(x, r, levels); };
    for (int r = 0; r < rows; ++r) {
        int i = 0;
        while (i < width) {
            int run = 1;
            while (i + run < width && run < 255 && at(i + run, r) == at(i, r))
                ++run;
            if (run >= 3 || width - i < 3) {
                const int v = at(i, r);
                out.append(char(run));
                out.append(char(four ? (v << 4 | v) : v));
                i += run;
                continue;
            }
            int n = 3;
            while (i + n < width && n < 255 &&
                   !(i + n + 2 < width && at(i + n, r) == at(i + n + 1, r) &&
                     at(i + n, r) == at(i + n + 2, r)))
                ++n;
            out.append('\0');
            out.append(char(n));
            QByteArray pixels;
            for (int k = 0; k < n; ++k) {
                if (!four)
                    pixels.append(char(at(i + k, r)));
                else if (k % 2 == 0)
                    pixels.append(char(at(i + k, r) << 4));
                else
                    pixels.back() = char(pixels.back() | at(i + k, r));
            }
            if (pixels.size() % 2 == 1)
                pixels.append('\0');
            out += pixels;
            i += n;
        }
        out.append('\0');
        out.append(r + 1 < rows ? '\0' : '\1');
    }
    return out;
}

struct Kind
{
    const char* name;
    int bits;
    std::uint32_t compression;
    int headerSize;
    std::array<std::uint32_t, 4> masks;
    bool masksAfterHeader;
    std::uint32_t coloursUsed;
};

BitmapSpec specOf(const Kind& k, QSize size, bool topDown)
{
    BitmapSpec s;
    s.width = size.width();
    s.height = topDown ? -size.height() : size.height();
    s.bits = k.bits;
    s.compression = k.compression;
    s.headerSize = k.headerSize;
    s.masks = k.masks;
    s.masksAfterHeader = k.masksAfterHeader;
    s.coloursUsed = k.coloursUsed;
    if (k.bits <= 8)
        s.palette = rainbowPalette(k.coloursUsed ? int(k.coloursUsed) : 1 << k.bits);
    if (k.compression == 1 || k.compression == 2) {
        const int levels = int(s.palette.size());
        s.pixels = runLengths(size.width(), size.height(), k.compression == 2, levels);
    } else if (k.bits <= 8 && k.coloursUsed != 0) {
        // Some indices past the palette: black, as Qt shows them.
        const auto levels = k.coloursUsed + 2;
        s.pixels = packedRows(size.width(), size.height(), k.bits, [=](int x, int r) {
            return std::uint32_t(bandedIndex(x, r, int(levels)));
        });
    } else {
        s.pixels = packedRows(size.width(), size.height(), k.bits,
                              grainyPicture(size.width(), size.height(), k.bits, 7));
    }
    return s;
}

QByteArray bitmapOf(int width, int height, int bits = 24)
{
    BitmapSpec s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    if (bits <= 8)
        s.palette = rainbowPalette(1 << bits);
    s.pixels =
        packedRows(width, std::abs(height), bits, grainyPicture(width, std::abs(height), bits, 3));
    return bitmapFile(s);
}

QRgb colourOf(int index)
{
    return rainbowPalette(8)[size_t(index)] | 0xFF000000u;
}

} // namespace

class TestImagingBmpRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsQtsWholeDecode_data()
    {
        QTest::addColumn<QByteArray>("bmp");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("byRows");
        const Kind standard[] = {
            {"1 bit", 1, 0, 40, {}, false, 0},
            {"4 bits", 4, 0, 40, {}, false, 0},
            {"8 bits", 8, 0, 40, {}, false, 0},
            {"8 bits, indices past a short palette", 8, 0, 40, {}, false, 6},
            {"4 bits, core header", 4, 0, 12, {}, false, 0},
            {"24 bits, core header", 24, 0, 12, {}, false, 0},
            {"16 bits plain (5-5-5)", 16, 0, 40, {}, false, 0},
            {"16 bits, fields 5-6-5", 16, 3, 40, {0xF800, 0x07E0, 0x001F, 0}, true, 0},
            {"16 bits, fields 4-4-4-4 with alpha",
             16,
             3,
             124,
             {0x0F00, 0x00F0, 0x000F, 0xF000},
             false,
             0},
            {"16 bits, fields 1-5-5-5 with alpha",
             16,
             3,
             108,
             {0x7C00, 0x03E0, 0x001F, 0x8000},
             false,
             0},
            {"24 bits", 24, 0, 40, {}, false, 0},
            {"24 bits, newer header", 24, 0, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, false, 0},
            {"32 bits plain, top byte ignored", 32, 0, 40, {}, false, 0},
            {"32 bits plain, newer header naming alpha",
             32,
             0,
             124,
             {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
             false,
             0},
            {"32 bits plain, newer header with another alpha",
             32,
             0,
             108,
             {0xFF0000, 0xFF00, 0xFF, 0x0F000000},
             false,
             0},
            {"32 bits, fields swapped", 32, 3, 40, {0xFF, 0xFF00, 0xFF0000, 0}, true, 0},
            {"32 bits, fields with alpha",
             32,
             3,
             124,
             {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
             false,
             0},
            {"32 bits, narrow fields",
             32,
             3,
             108,
             {0x00F8'0000, 0x0000'FC00, 0x0000'0070, 0},
             false,
             0},
            {"run lengths of 8 bits", 8, 1, 40, {}, false, 0},
            {"run lengths of 8 bits, a short palette", 8, 1, 40, {}, false, 5},
            {"run lengths of 4 bits", 4, 2, 40, {}, false, 0},
        };
        const QSize odd(333, 211);
        for (const Kind& k : standard) {
            const bool runs = k.compression == 1 || k.compression == 2;
            QTest::newRow(k.name) << bitmapFile(specOf(k, odd, false)) << 64 << true;
            // Run lengths and the core header's unsigned height are bottom-up only.
            if (!runs && k.headerSize != 12)
                QTest::addRow("%s, top-down", k.name)
                    << bitmapFile(specOf(k, odd, true)) << 64 << true;
        }
        const Kind rgb{"", 24, 0, 40, {}, false, 0};
        const Kind rle{"", 8, 1, 40, {}, false, 0};
        // Kept at its own size, one reduced pixel per source pixel.
        QTest::newRow("smaller than the side")
            << bitmapFile(specOf(rgb, QSize(40, 30), false)) << 64 << true;
        QTest::newRow("run lengths, smaller than the side")
            << bitmapFile(specOf(rle, QSize(41, 29), false)) << 64 << true;
        // One reduced row of 64 pixels, each source pixel split between two of them.
        QTest::newRow("a strip") << bitmapFile(specOf(rgb, QSize(500, 3), false)) << 64 << true;
        QTest::newRow("a column") << bitmapFile(specOf(rgb, QSize(3, 500), true)) << 64 << true;
        QTest::newRow("a large reduction")
            << bitmapFile(specOf(rgb, QSize(1999, 1001), false)) << 7 << true;
        QTest::newRow("run lengths, a large reduction")
            << bitmapFile(specOf(rle, QSize(1999, 1001), false)) << 7 << true;
        // Fields wider than a byte: Qt's reader makes them black; left to it, as it was.
        const Kind wide{"",    32, 3, 124, {0x3FF0'0000, 0x000F'FC00, 0x0000'03FF, 0xC000'0000},
                        false, 0};
        QTest::newRow("fields of 10 bits, left to Qt")
            << bitmapFile(specOf(wide, odd, false)) << 64 << false;
        for (const QString& name :
             {u"bmp_16bit_r5g6b5.bmp"_s, u"bmp_16bit_x1r5g5b5.bmp"_s, u"bmp_1bit.bmp"_s,
              u"bmp_24bit.bmp"_s, u"bmp_24bit_topdown.bmp"_s, u"bmp_32bit.bmp"_s,
              u"bmp_32bit_alpha_v5.bmp"_s, u"bmp_4bit.bmp"_s, u"bmp_8bit.bmp"_s,
              u"bmp_rle8.rle"_s}) {
            QFile file(fixturePath(u"images/"_s + name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QTest::newRow(qPrintable(name)) << file.readAll() << 48 << true;
        }
    }
    void sameAsQtsWholeDecode()
    {
        QFETCH(QByteArray, bmp);
        QFETCH(int, side);
        QFETCH(bool, byRows);
        const QSize size = QImage::fromData(bmp, "bmp").size();
        QVERIFY2(!size.isEmpty(), "Qt could not read the file");
        const QSize target = fittedSize(size, side);
        const ImageDecoder::Result rows = rowsOf<BmpRowDecoder>(bmp, side);
        QCOMPARE(rows.ok(), byRows);
        const ImageDecoder::Result ours = ImageDecoder::decodeData(bmp, side);
        QVERIFY2(ours.ok(), "the decode failed");
        if (byRows)
            QCOMPARE(ours.image, rows.image);
        QCOMPARE(ours.fullSize, size);
        QCOMPARE(ours.format, ImageFormat::Bmp);
        QCOMPARE(ours.image.size(), target);
        const QString difference = differenceFromQt(ours.image, bmp, "bmp", size);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The same bytes read from a file (piece by piece) and from memory give the same picture,
    // with the file's depth.
    void fileAndBytesAgree_data()
    {
        QTest::addColumn<QByteArray>("bmp");
        QTest::addColumn<int>("depth");
        QTest::newRow("24 bits") << bitmapOf(700, 500) << 24;
        QTest::newRow("4 bits, top-down") << bitmapOf(1500, -1300, 4) << 4;
        const Kind rle{"", 8, 1, 40, {}, false, 0};
        QTest::newRow("run lengths") << bitmapFile(specOf(rle, QSize(3000, 1000), false)) << 8;
    }
    void fileAndBytesAgree()
    {
        QFETCH(QByteArray, bmp);
        QFETCH(int, depth);
        QTemporaryDir dir;
        const FileAndBytes both = decodedBothWays(dir.path(), u"a.bmp"_s, bmp, 48);
        QVERIFY(both.fromFile.ok());
        QCOMPARE(both.fromFile.image, both.fromBytes.image);
        QCOMPARE(both.fromFile.depth, depth);
        QCOMPARE(both.fromBytes.depth, depth);
        QCOMPARE(both.fromFile.fullSize, both.fromBytes.fullSize);
        QVERIFY2(both.pauses > 1, qPrintable(u"%1 pauses"_s.arg(both.pauses)));
    }

    // What a run-length stream leaves out holds index 0; a run past the row's end is cut there.
    // Kept at its own size, so every pixel shows, the rows turned upright.
    void runLengthsOfMovesAndEnds_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<int>>("stored"); // indices, the first stored row first
        auto bytes = [](std::initializer_list<int> list) {
            QByteArray b;
            for (int v : list)
                b.append(char(v));
            return b;
        };
        QTest::newRow("row ended early, a move right, a run past the end, end mark early")
            << 8 << QSize(4, 3) << bytes({2, 1, 0, 0, 0, 2, 1, 0, 6, 3, 0, 0, 1, 4, 0, 1})
            << QList<int>{1, 1, 0, 0, 0, 3, 3, 3, 4, 0, 0, 0};
        QTest::newRow("a move up and right, then the stream ends")
            << 8 << QSize(4, 3) << bytes({0, 2, 2, 1, 1, 5})
            << QList<int>{0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0};
        QTest::newRow("pixels as they are, past the end of their row")
            << 8 << QSize(4, 2) << bytes({0, 6, 1, 2, 3, 4, 5, 6, 0, 1})
            << QList<int>{1, 2, 3, 4, 0, 0, 0, 0};
        QTest::newRow("no end mark after the last row")
            << 8 << QSize(2, 2) << bytes({2, 1, 0, 0, 2, 2}) << QList<int>{1, 1, 2, 2};
        QTest::newRow("4 bits: a run alternates its two indices, odd pixels as they are")
            << 4 << QSize(5, 2) << bytes({5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1})
            << QList<int>{1, 2, 1, 2, 1, 3, 4, 5, 0, 0};
    }
    void runLengthsOfMovesAndEnds()
    {
        QFETCH(int, bits);
        QFETCH(QSize, size);
        QFETCH(QByteArray, stream);
        QFETCH(QList<int>, stored);
        BitmapSpec s;
        s.width = size.width();
        s.height = size.height();
        s.bits = bits;
        s.compression = bits == 8 ? 1 : 2;
        s.palette = rainbowPalette(8);
        s.coloursUsed = 8;
        s.pixels = stream;
        const ImageDecoder::Result r = rowsOf<BmpRowDecoder>(bitmapFile(s), 64);
        QVERIFY(r.ok());
        QCOMPARE(r.image.size(), size);
        for (int row = 0; row < size.height(); ++row)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(r.image.pixel(x, size.height() - 1 - row),
                         colourOf(stored[row * size.width() + x]));
    }

    // Cut files and headers of sizes no file holds: no picture, from the rows or from Qt, and
    // no time spent on pixels that are not there.
    void brokenFilesRefused_data()
    {
        QTest::addColumn<QByteArray>("bmp");
        const QByteArray good = bitmapOf(200, 150);
        QTest::newRow("cut in its rows") << good.left(good.size() / 2);
        QTest::newRow("cut by one byte") << good.left(good.size() - 1);
        QByteArray tall = good;
        tall.replace(22, 4, QByteArray("\x60\xEA\x00\x00", 4)); // 60000 rows
        QTest::newRow("far more rows than the file holds") << tall;
        QByteArray wide = good;
        wide.replace(18, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));
        QTest::newRow("a row wider than the file") << wide;
        QByteArray lowest = good;
        lowest.replace(22, 4, QByteArray("\x00\x00\x00\x80", 4));
        QTest::newRow("the lowest height") << lowest;
        BitmapSpec huge;
        huge.width = 40000;
        huge.height = 40000;
        huge.bits = 8;
        huge.compression = 1;
        huge.palette = rainbowPalette(4);
        huge.pixels = QByteArray("\x10\x01\x00\x01", 4);
        QTest::newRow("run lengths of 1.6 gigapixels in a few bytes") << bitmapFile(huge);
        BitmapSpec many;
        many.width = 10;
        many.height = 10;
        many.bits = 8;
        many.palette = rainbowPalette(300);
        many.coloursUsed = 300;
        many.pixels = packedRows(10, 10, 8, [](int x, int) { return std::uint32_t(x); });
        QTest::newRow("a palette larger than 8 bits index") << bitmapFile(many);
        QFile cut(fixturePath(u"images/broken_truncated.bmp"_s));
        QVERIFY(cut.open(QIODevice::ReadOnly));
        QTest::newRow("broken_truncated.bmp") << cut.readAll();
    }
    void brokenFilesRefused()
    {
        QFETCH(QByteArray, bmp);
        QVERIFY(!rowsOf<BmpRowDecoder>(bmp, 64).ok());
        QVERIFY(!ImageDecoder::decodeData(bmp, 64).ok());
        QVERIFY(!ImageDecoder::decodeData(bmp, 0).ok());
        QTemporaryDir dir;
        const QString path = writtenFile(dir.path(), u"b.bmp"_s, bmp);
        QVERIFY(!ImageDecoder::decodeFile(path, 64).ok());
    }

    // A 12-megapixel bitmap is reserved as the few rows the reader holds, not as its picture;
    // a layout left to Qt as the whole picture. The reader keeps to the budget it is given.
    void reservedFromTheHeader()
    {
        QTemporaryDir dir;
        auto sparse = [&](const QString& name, int headerSize) {
            BitmapSpec s;
            s.width = 4000;
            s.height = 3000;
            s.headerSize = headerSize;
            QByteArray head = bitmapFile(s);
            const QString path = writtenFile(dir.path(), name, head);
            QFile file(path);
            if (!file.resize(head.size() + 12000LL * 3000))
                return QString();
            return path;
        };
        const QString byRows = sparse(u"rows.bmp"_s, 40);
        const QString byQt = sparse(u"qt.bmp"_s, 56);
        QVERIFY(!byRows.isEmpty() && !byQt.isEmpty());
        const qint64 rows = ImageDecoder::estimatedPeakBytes(byRows, 160);
        QVERIFY2(rows > 0 && rows < (2LL << 20), qPrintable(QString::number(rows)));
        QVERIFY(ImageDecoder::estimatedPeakBytes(byQt, 160) > 4000LL * 3000 * 4);

        const QByteArray bmp = bitmapOf(2000, 600);
        QFile file(byRows);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 needed = BmpRowDecoder::workingBytes(file, 64);
        QVERIFY(needed > 0);
        QVERIFY(rowsOf<BmpRowDecoder>(bmp, 64, 2LL << 20).ok());
        QVERIFY(!rowsOf<BmpRowDecoder>(bmp, 64, 64LL << 10).ok());
    }
};

QTEST_GUILESS_MAIN(TestImagingBmpRows)
#include "tst_imaging_bmprows.moc"
