// The animation window: still pictures, load failures, the wait after each frame, disposal,
// and stopping.
#include "support/TestProgram.h"
#include "support/WindowsLeft.h"
#include "views/CAnimPictureWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <mutex>
#include <vector>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Nothing here checks that the file exists, which lets the "missing" row of the failed loads use
// the same helper.
QString image(const QString& name)
{
    return test::fixturePath(u"images/"_s + name);
}

// Records each wait the worker asks for and a picture of the window at that moment; ends the
// animation by itself after `limit` waits, so no clock is involved.
struct RecordingWaiter
{
    // Has to be set before the animation starts, because the waiter dereferences it at each wait.
    CAnimPictureWnd* window = nullptr;
    // At least 1 to be exact: the wait is recorded before the limit is tested, so 0 would still
    // record one.
    int limit = 0;
    // Guards waits and pictures, which the worker appends to while the test thread polls count().
    // The tests read the vectors directly only after Stop().
    std::mutex lock;
    std::vector<int> waits;
    std::vector<QImage> pictures;

    // The returned function keeps a raw pointer to this object, so the object must neither move
    // nor die before the window that calls it.
    CAnimPictureWnd::Waiter make()
    {
        return [this](int msecs) {
            // Held until the picture is stored as well, so once count() reports n waits there are
            // also n pictures.
            std::lock_guard guard(lock);
            waits.push_back(msecs);
            pictures.push_back(window->offscreenCopy());
            // With a limit of 4 the first three calls return true and the fourth returns false,
            // which ends the playback with exactly four waits recorded.
            return int(waits.size()) < limit;
        };
    }
    int count()
    {
        std::lock_guard guard(lock);
        return int(waits.size());
    }
};

// A FIFO named like a picture, which an opening without care would wait on for good.
QString fifoPicture()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(u"fifo.gif"_s);
    if (!QFile::exists(path))
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
    return path;
}

} // namespace

// Where playback is checked, a waiter replaces the clock. It is installed before Start(), the test
// polls until enough waits were seen, and Stop() comes before the recorded data is read without
// the lock. loadStopsRunningAnimation() keeps the window's own wait, because cutting that wait
// short is what it measures.
class TestAnimPicture : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, when the function's local
    // window has already been destroyed.
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void stillPictures_data();
    void stillPictures();
    void failedLoadsLeaveWindowEmpty_data();
    void failedLoadsLeaveWindowEmpty();
    void waitsFollowDelays_data();
    void waitsFollowDelays();
    void disposalRestoresBackgroundOrPrevious_data();
    void disposalRestoresBackgroundOrPrevious();
    void loadStopsRunningAnimation();
    void unloadKeepsSize();
    void longAnimationHoldsFewFrames();
    void framesPastTheBudgetShowTheFirstStill();
};

void TestAnimPicture::stillPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("icon") << u"ico_32x32_4bit.ico"_s << QSize(32, 32);
    QTest::newRow("cursor") << u"cur_32x32.cur"_s << QSize(32, 32);
    QTest::newRow("one-frame GIF") << u"gif_static.gif"_s << QSize(100, 80);
    // A damaged later frame does not fail the load; the file counts as a still picture made of its
    // first frame.
    QTest::newRow("GIF with a cut second frame")
        << u"broken_gif_subblock_past_eof.gif"_s << QSize(120, 90);
}

void TestAnimPicture::stillPictures()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    CAnimPictureWnd window;
    QVERIFY(window.Load(image(name)));
    QVERIFY(!window.IsAnimated());
    QCOMPARE(window.pictureSize(), size);
    QCOMPARE(window.size(), size);
    QCOMPARE(window.backgroundColour(), window.palette().color(QPalette::Button));
    // White is a known ground: a pixel of another colour found after Start() can only come from
    // the picture.
    window.Fill(Qt::white);
    QCOMPARE(window.offscreenCopy().pixel(0, 0), qRgb(255, 255, 255));
    window.Start();
    QVERIFY2(!window.isRunning(), "a still picture starts no thread");
    const QImage drawn = window.offscreenCopy();
    bool inked = false;
    for (int y = 0; y < drawn.height() && !inked; ++y)
        for (int x = 0; x < drawn.width() && !inked; ++x)
            inked = drawn.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY2(inked, "the picture must be drawn into the window's picture");
}

void TestAnimPicture::failedLoadsLeaveWindowEmpty_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("no frame") << image(u"broken_gif_no_frame.gif"_s);
    QTest::newRow("first frame cut") << image(u"broken_gif_first_frame_past_eof.gif"_s);
    QTest::newRow("header only") << image(u"broken_gif_header_only.gif"_s);
    QTest::newRow("empty file") << image(u"broken_empty.jpg"_s);
    QTest::newRow("missing") << image(u"none.gif"_s);
    QTest::newRow("FIFO") << fifoPicture();
}

void TestAnimPicture::failedLoadsLeaveWindowEmpty()
{
    QFETCH(QString, path);
    CAnimPictureWnd window;
    // A good picture is loaded first, so the failing load has to clear an existing picture and not
    // merely leave a new window empty.
    QVERIFY(window.Load(image(u"gif_static.gif"_s)));
    QVERIFY(!window.Load(path));
    QVERIFY(!window.isLoaded());
    // Without a picture Fill() and Start() must have no effect: no thread, a null copy, and a
    // background that is white and not the red passed here.
    window.Fill(Qt::red);
    window.Start();
    QVERIFY(!window.isRunning());
    QVERIFY(window.offscreenCopy().isNull());
    QCOMPARE(window.backgroundColour(), QColor(Qt::white));
}

void TestAnimPicture::waitsFollowDelays_data()
{
    QTest::addColumn<QString>("name");
    // The waits in milliseconds of one pass, one entry per frame, so its length is also the
    // expected frame count.
    QTest::addColumn<std::vector<int>>("cycle");
    // GIF delays count hundredths of a second. 5 gives 50 ms, while 0 and 4 are replaced by 100
    // ms.
    QTest::newRow("delays 0 4 5") << u"gif_anim_delays_0_4_5.gif"_s
                                  << std::vector<int>{100, 100, 50};
    QTest::newRow("2000 capped at 10 s")
        << u"gif_anim_long_delay_2000.gif"_s << std::vector<int>{10000, 1000};
    // A frame without a control block carries no delay and gets the same 100 ms as a delay of 0.
    QTest::newRow("no control blocks")
        << u"gif_anim_no_gce.gif"_s << std::vector<int>{100, 100, 100};
    QTest::newRow("mixed") << u"gif_anim_mixed_gce.gif"_s << std::vector<int>{500, 100, 500};
    // The plain text block alone is a frame by the walk that the loader refuses.
    QTest::newRow("refused frame skipped")
        << u"gif_anim_plain_text_ext.gif"_s << std::vector<int>{500, 500};
}

void TestAnimPicture::waitsFollowDelays()
{
    QFETCH(QString, name);
    QFETCH(std::vector<int>, cycle);
    RecordingWaiter waiter; // outlives the window and its worker
    CAnimPictureWnd window;
    waiter.window = &window;
    // Two full passes, so the return from the last frame to the first is covered: three frames
    // give six waits.
    waiter.limit = int(cycle.size()) * 2;
    window.setWaiter(waiter.make());
    QVERIFY(window.Load(image(name)));
    QVERIFY(window.IsAnimated());
    QCOMPARE(window.frameCount(), int(cycle.size()));
    window.Start();
    QVERIFY(window.isRunning());
    // The waiter returns at once, so the 10 s bound only loading and drawing, not the delays in
    // the file.
    QTRY_COMPARE_WITH_TIMEOUT(waiter.count(), waiter.limit, 10000);
    // Once the worker has stopped, waiter.waits can be read without the lock.
    window.Stop();
    QVERIFY(!window.isRunning());
    std::vector<int> twice = cycle;
    twice.insert(twice.end(), cycle.begin(), cycle.end());
    QCOMPARE(waiter.waits, twice);
}

void TestAnimPicture::disposalRestoresBackgroundOrPrevious_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("disposal");
    QTest::newRow("2: background") << u"gif_anim_dispose2_background.gif"_s << 2;
    QTest::newRow("3: previous") << u"gif_anim_dispose3_previous.gif"_s << 3;
}

void TestAnimPicture::disposalRestoresBackgroundOrPrevious()
{
    QFETCH(QString, name);
    QFETCH(int, disposal);
    RecordingWaiter waiter; // outlives the window and its worker
    CAnimPictureWnd window;
    waiter.window = &window;
    waiter.limit = 4;
    window.setWaiter(waiter.make());
    QVERIFY(window.Load(image(name)));
    // Set before Start() so that the frames are drawn over it; this colour must show again where
    // frame 1 is removed with disposal 2.
    window.Fill(QColor(10, 20, 30)); // the preview's own background
    window.Start();
    QTRY_COMPARE_WITH_TIMEOUT(waiter.count(), 4, 10000);
    // Must come before the references below are taken: another picture appended by the worker
    // could reallocate the vector and leave them dangling.
    window.Stop();
    // Picture k is taken after frame k was drawn. Frame 1 is a square at (10,10) over the
    // checkerboard of frame 0; by picture 2 it has been disposed of.
    const QImage& board = waiter.pictures[0];
    const QImage& square = waiter.pictures[1];
    const QImage& after = waiter.pictures[2];
    const QPoint inSquare(15, 15);
    QVERIFY2(square.pixel(inSquare) != board.pixel(inSquare), "frame 1 must cover the board");
    // Disposal 2 clears the square to the window's fill colour; disposal 3 brings back what lay
    // under it, here the board of frame 0.
    if (disposal == 2)
        QCOMPARE(QColor(after.pixel(inSquare)), QColor(10, 20, 30));
    else
        QCOMPARE(QColor(after.pixel(inSquare)), QColor(board.pixel(inSquare)));
    // Outside the square nothing changed.
    QCOMPARE(after.pixel(5, 5), board.pixel(5, 5));
    // Frame 2 is the square at (45,30).
    QVERIFY(after.pixel(50, 35) != board.pixel(50, 35));
}

void TestAnimPicture::loadStopsRunningAnimation()
{
    CAnimPictureWnd window;
    QVERIFY(window.Load(image(u"gif_anim_long_delay_2000.gif"_s)));
    window.Start();
    QVERIFY(window.isRunning());
    // Started after Start(), so only the second Load() is timed.
    QElapsedTimer timer;
    timer.start();
    // The first frame waits 10 s: the stop event has to cut that wait short.
    QVERIFY(window.Load(image(u"ico_32x32_32bit.ico"_s)));
    // The limit lies far below the 10 s of the first wait, so a Load() that sat the wait out
    // cannot pass.
    QVERIFY2(timer.elapsed() < 4500, qPrintable(u"Stop took %1 ms"_s.arg(timer.elapsed())));
    QVERIFY(!window.isRunning());
    QCOMPARE(window.pictureSize(), QSize(32, 32));
    QVERIFY(!window.IsAnimated());
}

void TestAnimPicture::unloadKeepsSize()
{
    CAnimPictureWnd window;
    QVERIFY(window.Load(image(u"gif_anim_transparent.gif"_s)));
    window.Fill(Qt::white);
    window.Start();
    // Called with the animation started and no Stop() before it, so Unload() itself has to end the
    // worker.
    window.Unload();
    QVERIFY(!window.isLoaded());
    QVERIFY(!window.isRunning());
    QCOMPARE(window.pictureSize(), QSize(120, 90));
    QCOMPARE(window.backgroundColour(), QColor(Qt::white));
    window.Start(); // nothing happens
    QVERIFY(!window.isRunning());
}

void TestAnimPicture::longAnimationHoldsFewFrames()
{
    // 5000 frames on a 4000 x 4000 screen: 64 MB a decoded screen.
    std::mutex lock;
    std::vector<int> held;
    CAnimPictureWnd window;
    // The lambda refers to lock and held, which are declared before the window and therefore
    // outlive it.
    window.setWaiter([&](int) {
        std::lock_guard guard(lock);
        held.push_back(window.heldFrameCount());
        return held.size() < 6;
    });
    QVERIFY(window.Load(test::fixturePath(u"hostile/gif_5000_frames_4000x4000.gif"_s)));
    QVERIFY(window.IsAnimated());
    QCOMPARE(window.frameCount(), 5000);
    QCOMPARE(window.heldFrameCount(), 0); // loading decodes nothing
    window.Start();
    // Either condition ends the poll. A worker that stopped too early then fails at the count of
    // six below and not by running into the 60 s.
    QTRY_VERIFY_WITH_TIMEOUT(
        !window.isRunning() ||
            [&] {
                std::lock_guard guard(lock);
                return held.size() >= 6;
            }(),
        60000);
    window.Stop();
    QCOMPARE(int(held.size()), 6);
    // The upper bound does not depend on the frame count, which keeps 5000 frames from filling the
    // memory.
    for (int h : held)
        QVERIFY2(h >= 1 && h <= CAnimPictureWnd::kFramesAhead + 1,
                 qPrintable(u"%1 frames held"_s.arg(h)));
    // Stopping releases the decoded frames too.
    QCOMPARE(window.heldFrameCount(), 0);
}

void TestAnimPicture::framesPastTheBudgetShowTheFirstStill()
{
    const QString path = image(u"gif_anim_dispose2_background.gif"_s);
    CAnimPictureWnd window;
    // Under the default budget the file does animate, so the still picture further down is the
    // effect of the budget alone.
    QVERIFY(window.Load(path));
    QVERIFY(window.IsAnimated());
    const QSize size = window.pictureSize();
    // Room for the decoded first frame, not for playing.
    window.setMemoryBudget(qint64(size.width()) * size.height() * 4 * 2);
    // The budget of two screens at 4 bytes a pixel counts for this second load, which still
    // succeeds but gives a still picture.
    QVERIFY(window.Load(path));
    QVERIFY(!window.IsAnimated());
    QCOMPARE(window.pictureSize(), size);
    window.Fill(QColor(10, 20, 30));
    window.Start();
    QVERIFY(!window.isRunning());
    // No worker runs, so Start() itself must have drawn the frame; a pixel still in the fill
    // colour would mean that it did not.
    const QImage drawn = window.offscreenCopy();
    QVERIFY2(drawn.pixel(5, 5) != QColor(10, 20, 30).rgb(), "the first frame is drawn");
}

// The window needs the full application object that QTEST_MAIN creates; the guiless variant has
// none.
QTEST_MAIN(TestAnimPicture)
#include "tst_imaging_animpicture.moc"
