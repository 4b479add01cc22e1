#include "PaneFixture.h"
#include "imaging/ThumbnailCache.h"
#include "support/WindowsLeft.h"
#include "views/CacheThumbnailSource.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

// A new thumbnail side in the view settings leaves the thumbnails of the old side stale: they
// leave the cache once no pane of any window draws at that side.
class TestThumbnailSides : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void oldSideIsDroppedWhenNoPaneUsesIt();
};

void TestThumbnailSides::oldSideIsDroppedWhenNoPaneUsesIt()
{
    QTemporaryDir pictures;
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(pictures.filePath(u"img0.jpg"_s)));
    const QString path = pictures.filePath(u"img0.jpg"_s);

    ThumbnailCache::Options options;
    options.useFreedesktopCache = false;
    ThumbnailCache cache(options);
    CacheThumbnailSource source(cache);
    ViewServices services;
    services.thumbnails = &source;
    TestProgram program;
    PaneWindow first(program, services);
    PaneWindow second(program, services);
    for (PaneWindow* w : {&first, &second}) {
        PaneWindow::fillFinal(*w->doc, 1, pictures.path());
        w->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
    }
    const auto state = [&](int side) { return cache.request(path, side).state; };
    QTRY_COMPARE(state(160), ThumbnailCache::State::Ready);

    // One window moves to 100 pixels: the other still draws at 160.
    first.doc->settings().set(IntSetting::giView1, 100);
    first.left->OnUpdate();
    first.right->OnUpdate();
    QTRY_COMPARE(state(100), ThumbnailCache::State::Ready);
    QCOMPARE(state(160), ThumbnailCache::State::Ready);

    second.doc->settings().set(IntSetting::giView1, 100);
    second.left->OnUpdate();
    second.right->OnUpdate();
    QCOMPARE(cache.request(path, 160).state, ThumbnailCache::State::Pending);
    QCOMPARE(state(100), ThumbnailCache::State::Ready);
    cache.waitForIdle(5000);
}

QTEST_MAIN(TestThumbnailSides)
#include "tst_views_thumbnailsides.moc"
