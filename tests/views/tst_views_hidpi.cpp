// Thumbnails and previews on a high-density screen: asked for and drawn in device pixels, with
// the geometry in logical ones. Two offscreen screens, of ratio 1 and 2, side by side.
#include "PaneFixture.h"

#include "dialogs/CFromDir.h"
#include "dialogs/PreviewSquare.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/ThumbnailCache.h"
#include "support/PictureDecoderDouble.h"
#include "views/CacheThumbnailSource.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// Twice as wide as high, so the fitted picture takes the full side in width: 160x80 at side 160,
// 320x160 at 320.
constexpr QSize kPicture(800, 400);

// Ready thumbnails of black and white columns one pixel wide at the side asked for: drawn
// scaled up, neighbouring device pixels come out alike.
class RecordingThumbnails : public ThumbnailSource
{
public:
    // Notes the side before answering, so a test can tell whether a pane asked in logical or in
    // device pixels.
    Thumbnail request(const QString&, int side) override
    {
        sides.insert(side);
        Thumbnail t;
        t.state = State::Ready;
        t.fullSize = kPicture;
        t.depth = 24;
        const QRect fit = FitIntoSquare(kPicture.width(), kPicture.height(), side, 0, 0);
        t.image = QImage(fit.size(), QImage::Format_RGB32);
        for (int y = 0; y < t.image.height(); ++y)
            for (int x = 0; x < t.image.width(); ++x)
                t.image.setPixel(x, y, x % 2 ? 0xff000000u : 0xffffffffu);
        return t;
    }
    // Kept in call order, since the tests look at the last side reported as in use.
    void sideInUse(int side) override { inUse.append(side); }
    void sideUnused(int side) override { unused.append(side); }

    QSet<int> sides;
    QList<int> inUse;
    QList<int> unused;
};

// Returns null when no screen has the ratio; initTestCase() turns that into a failure.
QScreen* screenOfRatio(qreal ratio)
{
    const auto screens = QGuiApplication::screens();
    for (QScreen* s : screens)
        if (qFuzzyCompare(s->devicePixelRatio(), ratio))
            return s;
    return nullptr;
}

// Works before and after the window is shown. The native window may not exist before the first
// show, so its handle is moved only when there is one.
void placeOn(QWidget* window, QScreen* screen)
{
    window->move(screen->geometry().topLeft() + QPoint(10, 10));
    window->setScreen(screen);
    if (window->windowHandle())
        window->windowHandle()->setScreen(screen);
}

// Share of horizontal neighbours inside r (logical) that differ in the device-pixel grab.
double sharpness(const QImage& deviceImage, const QRect& r, qreal ratio)
{
    // QRect's right and bottom are the last pixels inside, so the edge one past them is scaled and
    // then stepped back. Left 15 and width 160 at ratio 2 give device columns 30 to 349, which is
    // 320 pixels.
    const QRect d(
        QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
        QPoint(qRound((r.right() + 1) * ratio) - 1, qRound((r.bottom() + 1) * ratio) - 1));
    int pairs = 0;
    int differing = 0;
    // A margin of two pixels keeps the picture's blended or misrounded edges out of the count. The
    // columns are alike in every row, so each third row is enough.
    for (int y = d.top() + 2; y < d.bottom() - 2; y += 3) {
        for (int x = d.left() + 2; x < d.right() - 2; ++x) {
            ++pairs;
            // Black beside white differs by 255. In a picture enlarged twofold by repeating
            // pixels, only every second pair would differ, so the share would fall to about a
            // half, well below the 0.9 the tests demand.
            if (qAbs(qGray(deviceImage.pixel(x, y)) - qGray(deviceImage.pixel(x + 1, y))) > 128)
                ++differing;
        }
    }
    // An area too small to hold a pair gives 0, so it fails the sharpness checks instead of
    // passing them.
    return pairs ? double(differing) / pairs : 0.0;
}

} // namespace

class TestHiDpi : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> m_program;
    // Set once in initTestCase() and owned by the application, not by the test.
    QScreen* m_one = nullptr;
    QScreen* m_two = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // When this check fails, Qt Test skips the test functions, so they use both pointers
        // without testing them.
        m_one = screenOfRatio(1.0);
        m_two = screenOfRatio(2.0);
        QVERIFY2(m_one && m_two, "the offscreen screens of ratio 1 and 2 are missing");
    }
    void init() { m_program = std::make_unique<TestProgram>(); }
    void cleanup()
    {
        m_program.reset();
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            QVERIFY2(!w->isVisible(), w->metaObject()->className());
    }

    void paneAsksAndDrawsAtTheScreensRatio_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 2") << 2.0;
    }

    void paneAsksAndDrawsAtTheScreensRatio()
    {
        QFETCH(qreal, ratio);
        RecordingThumbnails thumbs;
        ViewServices services;
        services.thumbnails = &thumbs;
        PaneWindow w(*m_program, services, QSize(300, 400));
        PaneWindow::fillFinal(*w.doc, 2, m_program->dir.path());
        placeOn(w.window.get(), ratio > 1 ? m_two : m_one);
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QCOMPARE(w.right->devicePixelRatioF(), ratio);

        const QPixmap grabbed = w.right->viewport()->grab();
        QCOMPARE(grabbed.devicePixelRatio(), ratio);
        const int side = w.doc->settings().get(IntSetting::giView1);
        QCOMPARE(thumbs.sides, QSet<int>{int(side * ratio)});
        QCOMPARE(thumbs.inUse.last(), int(side * ratio));
        // Where the picture goes stays in logical pixels; every device pixel of it is its own.
        pane::Geometry g;
        g.side = side;
        g.top = w.doc->settings().get(IntSetting::giView6);
        g.left = w.doc->settings().get(IntSetting::giView7);
        g.spacing = w.doc->settings().get(IntSetting::giView8);
        g.textHeight = w.doc->settings().get(IntSetting::giView9);
        const QRect target =
            pane::thumbnailRect(kPicture.width(), kPicture.height(), g, pane::rowTop(g, 0), false);
        QCOMPARE(target.width(), side);
        const QImage device = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(device.size(), w.right->viewport()->size() * ratio);
        const double sharp = sharpness(device, target, ratio);
        QVERIFY2(sharp > 0.9, qPrintable(QString::number(sharp)));
    }

    void movingToAnotherScreenAsksAgain()
    {
        RecordingThumbnails thumbs;
        ViewServices services;
        services.thumbnails = &thumbs;
        PaneWindow w(*m_program, services, QSize(300, 400));
        PaneWindow::fillFinal(*w.doc, 1, m_program->dir.path());
        placeOn(w.window.get(), m_one);
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QTRY_VERIFY(thumbs.sides.contains(160));
        thumbs.sides.clear();

        placeOn(w.window.get(), m_two);
        QTRY_COMPARE(w.right->devicePixelRatioF(), 2.0);
        w.right->viewport()->update();
        QTRY_VERIFY(thumbs.sides.contains(320));
        QCOMPARE(thumbs.sides, QSet<int>{320});
        // The side of the old screen is given up, so that a cache can drop it.
        QVERIFY(thumbs.unused.contains(160));
        QCOMPARE(thumbs.inUse.last(), 320);
    }

    void theCacheKeepsEachRatioApart()
    {
        QTemporaryDir pictures;
        const QString path = pictures.filePath(u"img0.jpg"_s);
        QImage photo(kPicture, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QVERIFY(photo.save(path));
        ThumbnailCache::Options options;
        options.useFreedesktopCache = false;
        ThumbnailCache cache(options);
        CacheThumbnailSource source(cache);
        ViewServices services;
        services.thumbnails = &source;
        QSignalSpy ready(&cache, &ThumbnailCache::thumbnailReady);
        PaneWindow low(*m_program, services, QSize(300, 400));
        PaneWindow high(*m_program, services, QSize(300, 400));
        PaneWindow::fillFinal(*low.doc, 1, pictures.path());
        PaneWindow::fillFinal(*high.doc, 1, pictures.path());
        placeOn(low.window.get(), m_one);
        placeOn(high.window.get(), m_two);
        for (PaneWindow* w : {&low, &high}) {
            w->window->show();
            QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        }
        // Made for the panes, one entry per ratio, both kept while both windows show them.
        const auto sidesMade = [&ready] {
            QSet<int> sides;
            for (const QList<QVariant>& signal : std::as_const(ready))
                sides.insert(signal.at(1).toInt());
            return sides;
        };
        QTRY_COMPARE(sidesMade(), (QSet<int>{160, 320}));
        for (int side : {160, 320}) {
            const ThumbnailCache::Thumbnail t = cache.request(path, side);
            QCOMPARE(t.state, ThumbnailCache::State::Ready);
            QCOMPARE(t.image.size(),
                     FitIntoSquare(kPicture.width(), kPicture.height(), side, 0, 0).size());
        }
        cache.waitForIdle(5000);
    }

    // A click on a record in the left pane brings up its preview in the right one, and the preview
    // must use the screen's full density.
    void otherPanesPreviewIsSharp()
    {
        ViewServices services;
        PaneWindow w(*m_program, services, QSize(300, 400));
        placeOn(w.window.get(), m_two);
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // Twice the preview area wide: on a screen of ratio 2 each pixel of it is shown.
        const QSize area =
            pane::previewArea(w.right->viewport()->width(), w.right->viewport()->height());
        QVERIFY(!area.isEmpty());
        // With an area 290 wide the picture is 580x386. It is flat enough for the width to limit
        // the fit, so it is shown 290 logical or 580 device pixels wide.
        QImage picture(area.width() * 2, area.width() * 2 * 2 / 3, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, x % 2 ? 0xff000000u : 0xffffffffu);
        // PNG keeps the one-pixel columns exactly; a lossy format would blur them and lower the
        // share before anything is drawn.
        const QString path = m_program->dir.filePath(u"columns.png"_s);
        QVERIFY(picture.save(path));
        std::array<QString, kFieldCount> fields;
        fields[FieldName] = u"columns.png"_s;
        fields[FieldImageFile] = path;
        w.doc->preliminarySet().appendFields(fields);
        // The record went straight into the set, so the pane is told to update before the click.
        // The point (100, 20) lies in the first row, whose square starts at 10 by default.
        w.left->OnUpdate();
        QTest::mouseClick(w.left->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
        QVERIFY(w.right->isPreviewShown());
        QVERIFY(w.right->waitForPreview(10000));
        const QRect expected = pane::previewRect(picture.size(), area);
        QTRY_COMPARE(w.right->previewPictureRect(), expected);
        // Exactly two picture pixels for each logical one; any other factor would mean resampling,
        // which blends black and white columns.
        QCOMPARE(expected.width() * 2, picture.width());
        const QImage device =
            w.right->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double sharp = sharpness(device, expected, 2.0);
        QVERIFY2(sharp > 0.9, qPrintable(QString::number(sharp)));
    }

    void dialogPreviewsDecodeAtTheScreensRatio()
    {
        // Created before the dialog and the square and destroyed after them, so that it can record
        // the decodes of both.
        PictureDecoderDouble decoder;
        QTemporaryDir tmp;
        // The file is left empty. The expected rectangles have the 2:1 shape that its name gives,
        // not one read from its content.
        QFile(tmp.filePath(u"1000x500.jpg"_s)).open(QIODevice::WriteOnly);
        {
            FromDirRequest request;
            request.directory = tmp.path();
            CFromDir dialog(request);
            placeOn(&dialog, m_two);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(dialog.devicePixelRatioF(), 2.0);
            dialog.findChild<QListWidget*>(u"1001"_s)->setCurrentRow(0);
            QTRY_VERIFY(!dialog.isPreviewLoading());
            // Still in logical pixels: 200 wide and 100 high, although the picture is decoded for
            // a side of 400.
            QCOMPARE(dialog.previewRect(), QRect(190, 140, 200, 100));
        }
        {
            QWidget host;
            auto* square = new PreviewSquare(200, &host);
            placeOn(&host, m_two);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            square->load(tmp.filePath(u"1000x500.jpg"_s));
            QTRY_VERIFY(!square->isLoading());
            // The 100 pixels left over in height are split evenly, which puts the top at 50.
            QCOMPARE(square->pictureRect(), QRect(0, 50, 200, 100));
            QCOMPARE(square->image().image().size(), QSize(400, 200));
        }
        // One decode for each of the two blocks above, so a first attempt at the logical side of
        // 200 would be noticed here as an extra call.
        QCOMPARE(decoder.calls().size(), 2);
        for (const auto& call : decoder.calls()) {
            QCOMPARE(call.side, 400);
            QVERIFY(!call.onUiThread);
        }
    }
};

// Written out instead of using a Qt Test main macro, because the platform has to be configured
// before the application object exists.
int main(int argc, char** argv)
{
    // The screens come from a file of the offscreen platform, read when the program starts.
    QTemporaryDir configDir;
    const QString config = configDir.filePath(u"screens.json"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // The ratio is logicalDpi divided by logicalBaseDpi: 96 / 96 gives 1 and 192 / 96 gives 2. The
    // second screen starts at x 1280, where the first one ends, so a window's position belongs to
    // one screen only.
    file.write(R"({"screens": [
        {"name": "one", "x": 0, "y": 0, "width": 1280, "height": 1024,
         "logicalDpi": 96, "logicalBaseDpi": 96},
        {"name": "two", "x": 1280, "y": 0, "width": 1280, "height": 1024,
         "logicalDpi": 192, "logicalBaseDpi": 96}]})");
    // Closing flushes the text, which the platform plugin reads while the application is
    // constructed.
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestHiDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_views_hidpi.moc"
