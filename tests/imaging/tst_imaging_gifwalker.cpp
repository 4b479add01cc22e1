// The GIF block walker: frame counts, frame records and the one-frame GIFs it cuts out, the
// wait rule, and robustness against cut files.
#include "imaging/GifBlockWalker.h"
#include "support/TestProgram.h"

#include <QFile>
#include <QImage>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// An unopenable file gives an empty array rather than an error, so a missing fixture has to be
// caught by the caller, as framesOfFixtures does.
QByteArray readImage(const QString& name)
{
    QFile file(test::fixturePath(u"images/"_s + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "delay/disposal@left,top,WxH" for each frame.
QStringList describe(const std::vector<GifFrame>& frames)
{
    QStringList out;
    // A frame with delay 50, disposal 2 and a 30x30 area at 10,10 becomes "50/2@10,10,30x30". With
    // one text for each frame, a failing comparison shows the whole record and not just one field.
    for (const GifFrame& f : frames)
        out << u"%1/%2@%3,%4,%5x%6"_s.arg(f.delay)
                   .arg(f.disposal)
                   .arg(f.left)
                   .arg(f.top)
                   .arg(f.width)
                   .arg(f.height);
    return out;
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// Expected values are written out in the tables; the prefix test instead takes its reference from
// the walker's own count of the uncut file.
class TestGifWalker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void framesOfFixtures_data();
    void framesOfFixtures();
    void cutFramesAreCompleteGifs_data();
    void cutFramesAreCompleteGifs();
    void waitRule_data();
    void waitRule();
    void everyPrefixIsSafe();
    void notAGif();
};

void TestGifWalker::framesOfFixtures_data()
{
    QTest::addColumn<QString>("name");
    // The size is in bytes, three for each colour: 48 is a table of 16 colours, 6 one of two
    // colours, and 0 means that the file has no global table.
    QTest::addColumn<int>("globalTable");
    QTest::addColumn<QStringList>("frames");
    const QString full = u"0,0,120x90"_s;
    // Builds the text that describe() gives, so both must keep the same layout. Without an area
    // the frame covers the full 120x90: f(30, 1) is "30/1@0,0,120x90".
    auto f = [&](int delay, int disposal, const QString& where = {}) {
        return u"%1/%2@%3"_s.arg(delay).arg(disposal).arg(where.isEmpty() ? full : where);
    };
    QTest::newRow("comments and application blocks skipped")
        << u"gif_anim_comment_netscape.gif"_s << 48 << QStringList{f(30, 1), f(30, 1), f(30, 1)};
    QTest::newRow("delays 0 4 5") << u"gif_anim_delays_0_4_5.gif"_s << 48
                                  << QStringList{f(0, 1), f(4, 1), f(5, 1)};
    QTest::newRow("disposal 2") << u"gif_anim_dispose2_background.gif"_s << 48
                                << QStringList{f(50, 1), f(50, 2, u"10,10,30x30"_s),
                                               f(50, 2, u"45,30,30x30"_s),
                                               f(50, 2, u"80,50,30x30"_s)};
    QTest::newRow("disposal 3") << u"gif_anim_dispose3_previous.gif"_s << 48
                                << QStringList{f(50, 1), f(50, 3, u"10,10,30x30"_s),
                                               f(50, 3, u"45,30,30x30"_s),
                                               f(50, 3, u"80,50,30x30"_s)};
    QTest::newRow("local colour tables")
        << u"gif_anim_local_colour_table.gif"_s << 48 << QStringList{f(50, 1), f(50, 1), f(50, 1)};
    QTest::newRow("long delay") << u"gif_anim_long_delay_2000.gif"_s << 48
                                << QStringList{f(2000, 1), f(100, 1)};
    // The middle frame has no control block and is expected as -1/0: it must not inherit the 50/1
    // of the frame before it.
    QTest::newRow("mixed control blocks")
        << u"gif_anim_mixed_gce.gif"_s << 48 << QStringList{f(50, 1), f(-1, 0), f(50, 1)};
    QTest::newRow("no control blocks")
        << u"gif_anim_no_gce.gif"_s << 48 << QStringList{f(-1, 0), f(-1, 0), f(-1, 0)};
    QTest::newRow("no global table") << u"gif_anim_no_global_colour_table.gif"_s << 0
                                     << QStringList{f(50, 1), f(50, 1), f(50, 1)};
    // The plain text block counts as a frame of its own with an empty area, so the count is three
    // although only two frames have an area.
    QTest::newRow("plain text alone is a frame")
        << u"gif_anim_plain_text_ext.gif"_s << 48
        << QStringList{f(50, 1), f(-1, 0, u"0,0,0x0"_s), f(50, 1)};
    QTest::newRow("transparent") << u"gif_anim_transparent.gif"_s << 48
                                 << QStringList{f(60, 1), f(60, 1)};
    QTest::newRow("static") << u"gif_static.gif"_s << 48 << QStringList{f(-1, 0, u"0,0,100x80"_s)};
    QTest::newRow("GIF87a") << u"gif87a_static.gif"_s << 48
                            << QStringList{f(-1, 0, u"0,0,64x48"_s)};
    // A stored delay of 0 stays 0 in the record. Only a missing control block gives -1, so the two
    // cases remain distinguishable.
    QTest::newRow("interlaced, delay 0")
        << u"gif_static_interlaced.gif"_s << 48 << QStringList{f(0, 0, u"0,0,80x60"_s)};
    QTest::newRow("two-colour table")
        << u"GIF_UPPER_CASE.GIF"_s << 6 << QStringList{f(-1, 0, u"0,0,48x48"_s)};
    // A frame counts only when its data is complete. The whole first frame is kept, and the
    // damaged second one is dropped without spoiling the result.
    QTest::newRow("second frame cut: one frame")
        << u"broken_gif_subblock_past_eof.gif"_s << 48 << QStringList{f(50, 1)};
    QTest::newRow("first frame cut: none")
        << u"broken_gif_first_frame_past_eof.gif"_s << 48 << QStringList{};
    QTest::newRow("header only") << u"broken_gif_header_only.gif"_s << 48 << QStringList{};
    QTest::newRow("application block only") << u"broken_gif_no_frame.gif"_s << 48 << QStringList{};
}

void TestGifWalker::framesOfFixtures()
{
    QFETCH(QString, name);
    QFETCH(int, globalTable);
    QFETCH(QStringList, frames);
    const QByteArray data = readImage(name);
    // Separates an unreadable fixture from a walker that fails to recognise a GIF.
    QVERIFY(!data.isEmpty());
    const GifBlockWalker walker(data);
    QVERIFY(walker.isGif());
    QCOMPARE(walker.globalColourTableSize(), globalTable);
    // Counting and extracting are separate calls and must agree on what a frame is, so both are
    // held against the same list.
    QCOMPARE(walker.countFrames(), frames.size());
    QCOMPARE(describe(walker.extractFrames()), frames);
}

void TestGifWalker::cutFramesAreCompleteGifs_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("global table") << u"gif_anim_delays_0_4_5.gif"_s;
    QTest::newRow("local tables") << u"gif_anim_local_colour_table.gif"_s;
    QTest::newRow("no global table") << u"gif_anim_no_global_colour_table.gif"_s;
    QTest::newRow("comments between frames") << u"gif_anim_comment_netscape.gif"_s;
}

void TestGifWalker::cutFramesAreCompleteGifs()
{
    QFETCH(QString, name);
    const QByteArray data = readImage(name);
    const GifBlockWalker walker(data);
    // The signature takes 6 bytes and the screen descriptor 7; the global colour table follows
    // directly. With a table of 48 bytes the header ends at 61, without one at 13.
    const qsizetype header = 13 + walker.globalColourTableSize();
    const std::vector<GifFrame> frames = walker.extractFrames();
    // The first frame follows the header in the source anyway; only a later one shows that the
    // header is really put in front of a cut frame.
    QVERIFY(frames.size() >= 2);
    for (const GifFrame& frame : frames) {
        QVERIFY(frame.gif.startsWith(data.left(header)));
        // 0x3B is the GIF trailer, which each cut file needs as its own last byte.
        QCOMPARE(frame.gif.back(), char(0x3B));
        // The frame starts with its control block (or its image) right after the header.
        QVERIFY(frame.gif.at(header) == char(0x21) || frame.gif.at(header) == char(0x2C));
        const QImage decoded = QImage::fromData(frame.gif, "gif");
        QVERIFY2(!decoded.isNull(), "each cut frame must decode on its own");
        // The copied header keeps the original screen descriptor, so the decoded picture has the
        // size of the whole screen and not that of the frame's area.
        QCOMPARE(decoded.size(), walker.screenSize());
    }
    if (name == u"gif_anim_delays_0_4_5.gif") {
        // Control block at 61, 288, 517; images end at 288, 517, 746.
        QCOMPARE(frames[0].gif.size(), 61 + (288 - 61) + 1);
        QCOMPARE(frames[1].gif.size(), 61 + (517 - 288) + 1);
        QCOMPARE(frames[2].gif.size(), 61 + (746 - 517) + 1);
    }
}

// Delays are stored in hundredths of a second. Below 5, and without a control block, the wait is
// 100 ms; from 5 on it is ten times the stored value, up to 10000 ms. So 4 waits longer than 5:
// 100 ms against 50 ms.
void TestGifWalker::waitRule_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("msecs");
    QTest::newRow("no control block") << -1 << 100;
    QTest::newRow("0") << 0 << 100;
    QTest::newRow("4") << 4 << 100;
    QTest::newRow("5") << 5 << 50;
    QTest::newRow("100") << 100 << 1000;
    QTest::newRow("1000 is the cap") << 1000 << 10000;
    QTest::newRow("2000 capped") << 2000 << 10000;
    // 65535 is the most the 16-bit field can hold; uncapped it would be 655350 ms.
    QTest::newRow("largest stored") << 65535 << 10000;
}

void TestGifWalker::waitRule()
{
    QFETCH(int, delay);
    QFETCH(int, msecs);
    QCOMPARE(GifBlockWalker::waitMilliseconds(delay), msecs);
}

void TestGifWalker::everyPrefixIsSafe()
{
    // Cut a file at every length: the walker never reads past the data and never finds more
    // frames than the whole file has; the sanitizers watch the reads.
    const QByteArray data = readImage(u"gif_anim_plain_text_ext.gif"_s);
    const int whole = GifBlockWalker(data).countFrames();
    int previous = 0;
    // Both ends are included: length 0 tries empty data, and the last round has the whole file,
    // which the comparison after the loop relies on.
    for (qsizetype length = 0; length <= data.size(); ++length) {
        const QByteArray cut(data.constData(), length); // a copy: the sanitizer sees its end
        const GifBlockWalker walker(cut);
        const int count = walker.countFrames();
        // One more byte can complete a frame but never take one away, so the count may not fall as
        // the prefix grows.
        QVERIFY2(count <= whole && count >= previous,
                 qPrintable(u"length %1: %2 frames"_s.arg(length).arg(count)));
        QCOMPARE(int(walker.extractFrames().size()), count);
        previous = count;
    }
    QCOMPARE(previous, whole);
}

void TestGifWalker::notAGif()
{
    const GifBlockWalker png(readImage(u"png_rgb24.png"_s));
    QVERIFY(!png.isGif());
    QCOMPARE(png.countFrames(), 0);
    const GifBlockWalker tiny(QByteArrayView("GIF8", 4));
    // The first four characters are enough for isGif(), although version and screen descriptor are
    // incomplete. A true result therefore promises no frames, and countFrames() has to cope with
    // the short data itself.
    QVERIFY(tiny.isGif());
    QCOMPARE(tiny.countFrames(), 0);
}

// A core application is enough, because decoding into a QImage needs no display.
QTEST_GUILESS_MAIN(TestGifWalker)
#include "tst_imaging_gifwalker.moc"
