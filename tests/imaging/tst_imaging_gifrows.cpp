// GIF thumbnails read row by row from their LZW codes: the same pictures as Qt's whole decode
// scaled smoothly, for code sizes, tables, transparency, interlacing and code streams that fill
// the table; what the reader leaves to Qt still comes out as Qt makes it; broken files refused.
#include "ReducedReference.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/GifRowDecoder.h"
#include "imaging/ImageDecoder.h"
#include "support/GifBuilder.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

std::vector<std::uint32_t> colourCube(int count)
{
    std::vector<std::uint32_t> table;
    for (int i = 0; i < count; ++i)
        table.push_back(
            std::uint32_t((i * 37 % 256) << 16 | (255 - i * 255 / count) << 8 | (i * 97 % 256)));
    return table;
}

// Bands of indices with grain, stored row by row (interlaced frames in their pass order), so
// that the coder writes long strings, short ones and, on a large frame, fills its table.
GifSpec photoLike(QSize size, int levels, bool interlaced, quint32 seed, int grain = 3)
{
    GifSpec s;
    s.screen = size;
    s.global = colourCube(levels);
    s.interlaced = interlaced;
    s.minCodeSize = std::max(2, gifTableBits(size_t(levels)) + 1);
    QRandomGenerator random(seed);
    const std::vector<int> order =
        interlaced ? interlacedRowOrder(size.height()) : std::vector<int>();
    for (int r = 0; r < size.height(); ++r) {
        const int y = interlaced ? order[size_t(r)] : r;
        for (int x = 0; x < size.width(); ++x) {
            const int band = (x * levels / size.width() + y * 3 / std::max(1, size.height()));
            const int noise = int(random.bounded(quint32(grain)));
            s.indices.push_back(std::uint8_t((band + noise) % levels));
        }
    }
    return s;
}

QByteArray fixture(const QString& name)
{
    QFile file(fixturePath(u"images/"_s + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestImagingGifRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsQtsWholeDecode_data()
    {
        QTest::addColumn<QByteArray>("gif");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("byRows"); // 1 yes, 0 left to Qt, -1 either
        const QSize odd(333, 211);
        QTest::newRow("256 colours") << gifFile(photoLike(odd, 256, false, 1)) << 64 << 1;
        QTest::newRow("256 colours, interlaced")
            << gifFile(photoLike(odd, 256, true, 2)) << 64 << 1;
        QTest::newRow("4 colours, code size 2") << gifFile(photoLike(odd, 4, false, 3)) << 64 << 1;
        GifSpec transparent = photoLike(odd, 16, true, 4);
        transparent.transparent = 5;
        QTest::newRow("a transparent index") << gifFile(transparent) << 64 << 1;
        GifSpec unused = photoLike(odd, 16, false, 5);
        unused.transparent = 200;
        QTest::newRow("a transparent index past the table") << gifFile(unused) << 64 << 1;
        GifSpec local = photoLike(odd, 32, false, 6);
        local.local = colourCube(64);
        std::reverse(local.local.begin(), local.local.end());
        QTest::newRow("the frame's own table") << gifFile(local) << 64 << 1;
        GifSpec past = photoLike(odd, 16, false, 7);
        past.global.resize(6);
        QTest::newRow("indices past a short table: white") << gifFile(past) << 64 << 1;
        GifSpec early = photoLike(odd, 16, false, 8);
        early.indices.resize(early.indices.size() * 2 / 3 + 17);
        QTest::newRow("codes ending early: black") << gifFile(early) << 64 << 1;
        GifSpec full = photoLike(QSize(1999, 1001), 256, false, 9, 40);
        full.clearWhenFull = false;
        QTest::newRow("the table kept full, no clear code") << gifFile(full) << 7 << 1;
        QTest::newRow("the table cleared when full")
            << gifFile(photoLike(QSize(1999, 1001), 256, true, 10, 40)) << 7 << 1;
        QTest::newRow("smaller than the side")
            << gifFile(photoLike(QSize(40, 30), 256, true, 11)) << 64 << 1;
        QTest::newRow("a strip") << gifFile(photoLike(QSize(500, 3), 64, false, 12)) << 64 << 1;
        QTest::newRow("a column, interlaced")
            << gifFile(photoLike(QSize(3, 500), 64, true, 13)) << 64 << 1;
        GifSpec inside = photoLike(QSize(30, 20), 16, false, 14);
        inside.screen = QSize(40, 30);
        inside.frame = QRect(5, 5, 30, 20);
        QTest::newRow("a frame inside its screen, left to Qt") << gifFile(inside) << 64 << 0;
        const QStringList fixtures =
            QDir(fixturePath(u"images"_s)).entryList({u"*.gif"_s, u"*.GIF"_s}, QDir::Files);
        for (const QString& name : fixtures)
            if (!name.startsWith(u"broken"_s) || name == u"broken_gif_subblock_past_eof.gif"_s)
                QTest::newRow(qPrintable(name)) << fixture(name) << 48 << -1;
    }
    void sameAsQtsWholeDecode()
    {
        QFETCH(QByteArray, gif);
        QFETCH(int, side);
        QFETCH(int, byRows);
        const QSize size = QImage::fromData(gif, "gif").size();
        QVERIFY2(!size.isEmpty(), "Qt could not read the file");
        const ImageDecoder::Result rows = rowsOf<GifRowDecoder>(gif, side);
        if (byRows >= 0)
            QCOMPARE(rows.ok(), byRows == 1);
        const ImageDecoder::Result ours = ImageDecoder::decodeData(gif, side);
        QVERIFY2(ours.ok(), "the decode failed");
        if (rows.ok())
            QCOMPARE(ours.image, rows.image);
        QCOMPARE(ours.fullSize, size);
        QCOMPARE(ours.depth, 8);
        const QSize target = fittedSize(size, side);
        QCOMPARE(ours.image.size(), target);
        const QString difference = differenceFromQt(ours.image, gif, "gif", size);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A code past the table ends the codes: what came before stays, the rest is black. (Qt's
    // reader goes on with made-up strings, which no writer meant.)
    void codePastTheTableEndsThePicture()
    {
        GifSpec broken;
        broken.screen = QSize(4, 2);
        broken.global = colourCube(4);
        broken.minCodeSize = 2;
        // Codes of 3 bits: clear, index 1, then 7 where the next code to be made is 6.
        broken.codes = QByteArray("\xCC\x01", 2);
        const ImageDecoder::Result r = ImageDecoder::decodeData(gifFile(broken), 64);
        QVERIFY(r.ok());
        QCOMPARE(r.image.size(), QSize(4, 2));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(r.image.pixel(i % 4, i / 4),
                     i == 0 ? colourCube(4)[1] | 0xFF000000u : qRgb(0, 0, 0));
    }

    // The same bytes read from a file (piece by piece) and from memory give the same picture.
    void fileAndBytesAgree()
    {
        const QByteArray gif = gifFile(photoLike(QSize(1200, 900), 256, true, 21, 60));
        QTemporaryDir dir;
        const FileAndBytes both = decodedBothWays(dir.path(), u"a.gif"_s, gif, 48);
        QVERIFY(both.fromFile.ok());
        QCOMPARE(both.fromFile.image, both.fromBytes.image);
        QCOMPARE(both.fromFile.depth, 8);
        QCOMPARE(both.fromFile.fullSize, QSize(1200, 900));
        QVERIFY2(both.pauses > 1, qPrintable(u"%1 pauses"_s.arg(both.pauses)));
    }

    // Cut files and frames of sizes no budget holds: no picture, from the rows or
    // from Qt.
    void brokenFilesRefused_data()
    {
        QTest::addColumn<QByteArray>("gif");
        const QByteArray good = gifFile(photoLike(QSize(200, 150), 64, false, 31));
        QTest::newRow("cut in its codes") << good.left(good.size() / 2);
        QTest::newRow("cut before the frame's terminator") << good.left(good.size() - 2);
        GifSpec huge;
        huge.screen = QSize(65000, 65000);
        huge.global = colourCube(4);
        huge.minCodeSize = 2;
        huge.indices = {1, 2, 3};
        QTest::newRow("4 gigapixels in a few codes") << gifFile(huge);
        for (const QString& name :
             QDir(fixturePath(u"images"_s)).entryList({u"broken_gif*"_s}, QDir::Files))
            if (name != u"broken_gif_subblock_past_eof.gif"_s) // its first frame is whole
                QTest::newRow(qPrintable(name)) << fixture(name);
    }
    void brokenFilesRefused()
    {
        QFETCH(QByteArray, gif);
        QVERIFY(!rowsOf<GifRowDecoder>(gif, 64).ok());
        QVERIFY(!ImageDecoder::decodeData(gif, 64).ok());
        QTemporaryDir dir;
        QVERIFY(!ImageDecoder::decodeFile(writtenFile(dir.path(), u"b.gif"_s, gif), 64).ok());
    }

    // A 12-megapixel GIF is reserved as the table, a row and the sums it holds, not as its
    // picture; a frame left to Qt as the whole picture. The reader keeps to its budget.
    void reservedFromTheHeader()
    {
        QTemporaryDir dir;
        GifSpec large;
        large.screen = QSize(4000, 3000);
        large.global = colourCube(256);
        large.indices = {1, 2, 3};
        const QString byRows = writtenFile(dir.path(), u"rows.gif"_s, gifFile(large));
        large.frame = QRect(0, 0, 4000, 2999);
        const QString byQt = writtenFile(dir.path(), u"qt.gif"_s, gifFile(large));
        const qint64 rows = ImageDecoder::estimatedPeakBytes(byRows, 160);
        QVERIFY2(rows > 0 && rows < (2LL << 20), qPrintable(QString::number(rows)));
        QVERIFY(ImageDecoder::estimatedPeakBytes(byQt, 160) > 4000LL * 2999 * 4);

        const QByteArray gif = gifFile(photoLike(QSize(600, 400), 64, true, 41));
        QVERIFY(rowsOf<GifRowDecoder>(gif, 64, 2LL << 20).ok());
        QVERIFY(!rowsOf<GifRowDecoder>(gif, 64, 64LL << 10).ok());
    }
};

QTEST_GUILESS_MAIN(TestImagingGifRows)
#include "tst_imaging_gifrows.moc"
