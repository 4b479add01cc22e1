// The thumbnail cache: non-blocking requests, hits, staleness, remembered failures, the memory
// budget and the shared freedesktop cache.
#include "imaging/FreedesktopThumbnails.h"
#include "imaging/ThumbnailCache.h"
#include "support/TestProgram.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>

#include <sys/resource.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

QString image(const QString& name)
{
    return test::fixturePath(u"images/"_s + name);
}

// Puts a writable copy of a fixture into the test's directory, under another name if one is given,
// and returns its path. Calling it again with the same name swaps the picture behind an unchanged
// path, which the staleness tests rely on.
QString copyTo(const QTemporaryDir& dir, const QString& name, const QString& as = {})
{
    const QString target = dir.filePath(as.isEmpty() ? name : as);
    // QFile::copy() refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    QFile::copy(image(name), target);
    // The copy takes over the fixture's permissions. If those are read-only, setModified() could
    // not open it for writing.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    // A file time can only be set on an open file, and ReadWrite opens it without truncating the
    // content.
    file.open(QIODevice::ReadWrite);
    file.setFileTime(time, QFileDevice::FileModificationTime);
}

// Asks once, waits if the answer is Pending, and asks again to fetch the result. The second answer
// can be Failed, or still Pending if the 20 seconds ran out, so callers check the state or the
// image they get.
ThumbnailCache::Thumbnail waitReady(ThumbnailCache& cache, const QString& path, int side)
{
    ThumbnailCache::Thumbnail t = cache.request(path, side);
    if (t.state == ThumbnailCache::State::Pending) {
        cache.waitForIdle(20000);
        t = cache.request(path, side);
    }
    return t;
}

} // namespace

class TestThumbnailCache : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requestIsPendingThenReady();
    void hitReturnsSameImage();
    void fileChangeMakesEntryStale();
    void fileReplacedWhilePendingIsDecodedAgain();
    void failureRememberedUntilFileChanges();
    void invalidateAndClear();
    void memoryBudgetHolds();
    void oldestRequestsGivenUpWhenFarBehind();
    void freedesktopNamesAndKeys();
    void freedesktopFlavourBySide_data();
    void freedesktopFlavourBySide();
    void freedesktopThumbnailReused();
    void freedesktopThumbnailWithOtherTimeIgnored();
    void freedesktopStoreThatCannotWriteKeepsTheOldOne();
    void freedesktopStoreWithPausesWritesTheSameFile();
};

// The first request only queues work, and the picture is handed out by a later one after
// thumbnailReady. The 4000 by 1000 picture fitted to a side of 160 becomes 160 by 40, while
// fullSize keeps the original measures.
void TestThumbnailCache::requestIsPendingThenReady()
{
    QTemporaryDir dir;
    const QString path = copyTo(dir, u"jpeg_4000x1000.jpg"_s);
    ThumbnailCache::Options options;
    options.freedesktopRoot = dir.filePath(u"thumbs"_s);
    ThumbnailCache cache(options);
    QSignalSpy ready(&cache, &ThumbnailCache::thumbnailReady);
    QCOMPARE(cache.request(path, 160).state, ThumbnailCache::State::Pending);
    QCOMPARE(cache.request(path, 160).state, ThumbnailCache::State::Pending); // not queued twice
    // Two requests for the same path and side must end in one signal.
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 20000);
    QCOMPARE(ready.at(0).at(0).toString(), path);
    QCOMPARE(ready.at(0).at(1).toInt(), 160);
    const ThumbnailCache::Thumbnail t = cache.request(path, 160);
    QCOMPARE(t.state, ThumbnailCache::State::Ready);
    QCOMPARE(t.fullSize, QSize(4000, 1000));
    QCOMPARE(t.depth, 24);
    QCOMPARE(t.image.size(), QSize(160, 40));
    // Another side is another entry.
    QCOMPARE(cache.request(path, 100).state, ThumbnailCache::State::Pending);
    QCOMPARE(waitReady(cache, path, 100).image.size(), QSize(100, 25));
    // One signal for each side. No event loop runs after the wait, so the second signal must be
    // out by the time waitForIdle() returns.
    QCOMPARE(ready.size(), 2);
}

void TestThumbnailCache::hitReturnsSameImage()
{
    QTemporaryDir dir;
    const QString path = copyTo(dir, u"png_rgba32.png"_s);
    ThumbnailCache::Options options;
    options.useFreedesktopCache = false;
    ThumbnailCache cache(options);
    const ThumbnailCache::Thumbnail first = waitReady(cache, path, 160);
    QCOMPARE(first.state, ThumbnailCache::State::Ready);
    QCOMPARE(first.image.size(), QSize(53, 160));
    QCOMPARE(first.depth, 32);
    // Created after the first decode, so it would record only what the repeated request sets off.
    QSignalSpy ready(&cache, &ThumbnailCache::thumbnailReady);
    const ThumbnailCache::Thumbnail again = cache.request(path, 160);
    QCOMPARE(again.state, ThumbnailCache::State::Ready);
    // Copies of a QImage that share their pixels have the same cacheKey(). Equal keys therefore
    // mean that the stored image was handed out, not one decoded or scaled anew.
    QCOMPARE(again.image.cacheKey(), first.image.cacheKey());
    QVERIFY(!cache.waitForIdle(0) || ready.isEmpty());
    QCOMPARE(ready.size(), 0);
}

// An entry is good only as long as the file behind the path is the one it was made from. After a
// change the cache answers Pending instead of showing the old picture, and fullSize and depth are
// renewed along with the image.
void TestThumbnailCache::fileChangeMakesEntryStale()
{
    QTemporaryDir dir;
    const QString path = copyTo(dir, u"bmp_24bit.bmp"_s, u"photo.bmp"_s);
    ThumbnailCache::Options options;
    options.useFreedesktopCache = false;
    ThumbnailCache cache(options);
    QCOMPARE(waitReady(cache, path, 160).fullSize, QSize(100, 80));
    // Same name, other picture, other time.
    copyTo(dir, u"bmp_4bit.bmp"_s, u"photo.bmp"_s);
    // The copy could be made so soon after the first that their times are equal, so the time is
    // set explicitly. It lies in the past: a file older than the one decoded counts as changed
    // too.
    setModified(path, QDateTime::currentDateTime().addSecs(-3600));
    QCOMPARE(cache.request(path, 160).state, ThumbnailCache::State::Pending);
    const ThumbnailCache::Thumbnail fresh = waitReady(cache, path, 160);
    QCOMPARE(fresh.fullSize, QSize(120, 160));
    QCOMPARE(fresh.depth, 4);
}

// The file is replaced while its first decode runs, keeping its modification time (a copy that
// keeps it, or within the same second): asked again, it is another picture, decoded again; the
// old one is neither shown nor kept, here or in the shared cache.
void TestThumbnailCache::fileReplacedWhilePendingIsDecodedAgain()
{
    QTemporaryDir dir;
    const QString path = copyTo(dir, u"bmp_24bit.bmp"_s, u"photo.bmp"_s);
    const QDateTime stamp = QFileInfo(path).lastModified();
    QSemaphore entered;
    QSemaphore release;
    std::atomic_int decodes{0};
    ThumbnailCache::Options options;
    options.workers = 1;
    options.freedesktopRoot = dir.filePath(u"thumbs"_s);
    // The real decoder, of the bytes as they were when the decode began.
    options.decoder = [&](const QString& file, int side) {
        QFile f(file);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (decodes++ == 0) {
            entered.release();
            release.acquire();
        }
        return ImageDecoder::decodeData(bytes, side, ImageDecoder::kThumbnailBudgetBytes);
    };
    ThumbnailCache cache(options);
    const auto releaseOnFailure = qScopeGuard([&release] { release.release(100); });
    QSignalSpy ready(&cache, &ThumbnailCache::thumbnailReady);
    QCOMPARE(cache.request(path, 128).state, ThumbnailCache::State::Pending);
    entered.acquire();
    copyTo(dir, u"bmp_4bit.bmp"_s, u"photo.bmp"_s);
    setModified(path, stamp);
    QVERIFY(QFileInfo(path).lastModified() == stamp);
    QCOMPARE(cache.request(path, 128).state, ThumbnailCache::State::Pending);
    release.release();
    QVERIFY(cache.waitForIdle(20000));
    QCOMPARE(decodes.load(), 2);
    const ThumbnailCache::Thumbnail t = cache.request(path, 128);
    QCOMPARE(t.state, ThumbnailCache::State::Ready);
    QCOMPARE(t.fullSize, QSize(120, 160));
    QCOMPARE(t.depth, 4);
    QCOMPARE(ready.size(), 1);
}

// A failure is kept like a result: the first decode announces it by thumbnailReady, later requests
// get Failed directly. Only a changed file earns a new attempt.
void TestThumbnailCache::failureRememberedUntilFileChanges()
{
    QTemporaryDir dir;
    const QString path = copyTo(dir, u"broken_truncated.jpg"_s, u"x.jpg"_s);
    ThumbnailCache::Options options;
    options.freedesktopRoot = dir.filePath(u"thumbs"_s);
    ThumbnailCache cache(options);
    QSignalSpy ready(&cache, &ThumbnailCache::thumbnailReady);
    QCOMPARE(waitReady(cache, path, 160).state, ThumbnailCache::State::Failed);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(cache.request(path, 160).state, ThumbnailCache::State::Failed); // no new decode
    // Gives a decode queued by mistake the time to finish, so that its signal would show in the
    // count.
    cache.waitForIdle(1000);
    QCOMPARE(ready.size(), 1);
    copyTo(dir, u"jpeg_data.jpe"_s, u"x.jpg"_s);
    // The new time differs from that of the broken file, so the remembered failure no longer
    // applies.
    setModified(path, QDateTime::currentDateTime().addSecs(-60));
    QCOMPARE(cache.request(path, 160).state, ThumbnailCache::State::Pending);
    QCOMPARE(waitReady(cache, path, 160).state, ThumbnailCache::State::Ready);
    // A missing file fails at once.
    QCOMPARE(cache.request(dir.filePath(u"none.jpg"_s), 160).state, ThumbnailCache::State::Failed);
}

void TestThumbnailCache::invalidateAndClear()
{
    QTemporaryDir dir;
    const QString a = copyTo(dir, u"png_grey8.png"_s);
    const QString b = copyTo(dir, u"png_rgb24.png"_s);
    ThumbnailCache::Options options;
    options.useFreedesktopCache = false;
    ThumbnailCache cache(options);
    waitReady(cache, a, 160);
    waitReady(cache, a, 80);
    waitReady(cache, b, 160);
    // Works by path: the entries for both sides of a go, the one for b stays.
    cache.invalidate(a);
    QCOMPARE(cache.request(a, 160).state, ThumbnailCache::State::Pending);
    QCOMPARE(cache.request(a, 80).state, ThumbnailCache::State::Pending);
    QCOMPARE(cache.request(b, 160).state, ThumbnailCache::State::Ready);
    // The two requests for a may still be under way here. The byte count must nevertheless read
    // zero directly after clear().
    cache.clear();
    QCOMPARE(cache.memoryUsedBytes(), 0);
    QCOMPARE(cache.request(b, 160).state, ThumbnailCache::State::Pending);
    QCOMPARE(waitReady(cache, b, 160).state, ThumbnailCache::State::Ready);
}

void TestThumbnailCache::memoryBudgetHolds()
{
    QTemporaryDir dir;
    ThumbnailCache::Options options;
    options.useFreedesktopCache = false;
    // At four bytes a pixel a thumbnail of 160 by 120 takes 76800 bytes. Two of them fit into
    // these 204800 bytes and a third does not, so twelve are far too many.
    options.memoryBudgetBytes = 200 * 1024; // a few 160-pixel thumbnails
    ThumbnailCache cache(options);
    QStringList paths;
    // The same picture under twelve names: entries belong to paths, so equal content still takes
    // twelve places.
    for (int i = 0; i < 12; ++i)
        paths << copyTo(dir, u"jpeg_rgb_640x480.jpg"_s, u"p%1.jpg"_s.arg(i));
    for (const QString& path : paths)
        cache.request(path, 160);
    QVERIFY(cache.waitForIdle(30000));
    // Checked once the cache is idle, when all twelve requests have been dealt with.
    QVERIFY2(cache.memoryUsedBytes() <= options.memoryBudgetBytes,
             qPrintable(QString::number(cache.memoryUsedBytes())));
    QVERIFY(cache.memoryUsedBytes() > 0);
    // Some stayed, the least recently used went.
    int ready = 0;
    // Asking is the only way to see what stayed. A miss queues that picture again, so each path is
    // asked just once and no wait comes between.
    for (const QString& path : paths)
        ready += cache.request(path, 160).state == ThumbnailCache::State::Ready;
    QVERIFY2(ready > 0 && ready < paths.size(), qPrintable(QString::number(ready)));
}

void TestThumbnailCache::oldestRequestsGivenUpWhenFarBehind()
{
    // A fast scroll over many rows: only the latest few hundred requests are decoded.
    QTemporaryDir dir;
    const QString source = copyTo(dir, u"png_1bit.png"_s);
    QStringList paths;
    for (int i = 0; i < 600; ++i) {
        paths << dir.filePath(u"r%1.png"_s.arg(i));
        QFile::copy(source, paths.last());
    }
    ThumbnailCache::Options options;
    options.useFreedesktopCache = false;
    // A single worker cannot keep up with the loop below, so the queue really grows long.
    options.workers = 1;
    ThumbnailCache cache(options);
    QSignalSpy ready(&cache, &ThumbnailCache::thumbnailReady);
    for (const QString& path : paths)
        cache.request(path, 160);
    QVERIFY(cache.waitForIdle(60000));
    // How many are decoded depends on how far the worker gets while the loop still adds requests,
    // hence a range. Requests given up send no signal, otherwise the count would reach 600.
    QVERIFY2(ready.size() >= 256 && ready.size() < 600, qPrintable(QString::number(ready.size())));
    QCOMPARE(cache.request(paths.last(), 160).state, ThumbnailCache::State::Ready);
    // A given-up row asked again is queued again.
    QCOMPARE(cache.request(paths.first(), 160).state, ThumbnailCache::State::Pending);
    QCOMPARE(waitReady(cache, paths.first(), 160).state, ThumbnailCache::State::Ready);
}

void TestThumbnailCache::freedesktopNamesAndKeys()
{
    // The worked example of the freedesktop thumbnail standard.
    QCOMPARE(ThumbnailCache::freedesktopFileName(u"/home/jens/photos/me.png"_s),
             u"c6ee772d9e49320e97ec29a7eb5b1697.png"_s);
    // The space and the two UTF-8 bytes of the umlaut are percent-encoded, the slashes are not.
    // The file name is a hash of this URI, so any difference in encoding would miss thumbnails
    // made by other programs.
    QCOMPARE(FreedesktopThumbnails::uriOf(u"/tmp/a b/ü.jpg"_s), u"file:///tmp/a%20b/%C3%BC.jpg"_s);

    QTemporaryDir dir;
    const QString path = copyTo(dir, u"jpeg_rgb_640x480.jpg"_s);
    // A fixed time in whole seconds, as Thumb::MTime holds seconds since the epoch.
    const QDateTime changed(QDate(2004, 3, 5), QTime(14, 7, 9));
    setModified(path, changed);
    const QString root = dir.filePath(u"thumbs"_s);
    ThumbnailCache::Options options;
    options.freedesktopRoot = root;
    ThumbnailCache cache(options);
    // The small side first: a large thumbnail would serve it too.
    QCOMPARE(waitReady(cache, path, 100).state, ThumbnailCache::State::Ready);
    QCOMPARE(waitReady(cache, path, 160).state, ThumbnailCache::State::Ready);

    // Side 160 leaves a large thumbnail and side 100 a normal one. The 640 by 480 picture fitted
    // to 256 is 256 by 192, and fitted to 128 it is 128 by 96: what is stored fills the flavour's
    // box, not the side asked for.
    for (const auto& [flavour, size] :
         {std::pair{u"large"_s, QSize(256, 192)}, std::pair{u"normal"_s, QSize(128, 96)}}) {
        const QString file =
            root + u'/' + flavour + u'/' + ThumbnailCache::freedesktopFileName(path);
        const QImage png(file, "png");
        QVERIFY2(!png.isNull(), qPrintable(file));
        QCOMPARE(png.text(u"Thumb::URI"_s), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        QCOMPARE(png.text(u"Thumb::MTime"_s), QString::number(changed.toSecsSinceEpoch()));
        // The size of the picture file in bytes, written as text like the other keys.
        QCOMPARE(png.text(u"Thumb::Size"_s), u"153600"_s);
        QCOMPARE(png.text(u"Thumb::Image::Width"_s), u"640"_s);
        QCOMPARE(png.text(u"Thumb::Image::Height"_s), u"480"_s);
        QVERIFY2(png.text(u"Description"_s).isEmpty(), "the JPEG comment must stay out");
        QCOMPARE(png.size(), size);
        // The mask keeps only the read bits of group and others. None may be set, since a
        // thumbnail shows what may be a private picture.
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }
}

// Each side takes the smallest flavour that is not smaller than itself, so a stored thumbnail is
// only ever scaled down. 256 still fits large, 257 already needs x-large. The stored size is the
// 4000 by 1000 picture fitted to the flavour's box, for example 512 by 128 for x-large.
void TestThumbnailCache::freedesktopFlavourBySide_data()
{
    // Sides in device pixels: a 160-pixel pane on a screen of ratio 2 asks for 320.
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("flavour");
    QTest::addColumn<QSize>("stored");
    QTest::newRow("100: normal") << 100 << u"normal"_s << QSize(128, 32);
    QTest::newRow("256: large") << 256 << u"large"_s << QSize(256, 64);
    QTest::newRow("257: x-large") << 257 << u"x-large"_s << QSize(512, 128);
    QTest::newRow("320: x-large") << 320 << u"x-large"_s << QSize(512, 128);
    QTest::newRow("1024: xx-large") << 1024 << u"xx-large"_s << QSize(1024, 256);
    // Larger than the largest flavour, so the name is empty and nothing may be stored.
    QTest::newRow("1025: none") << 1025 << QString() << QSize();
}

void TestThumbnailCache::freedesktopFlavourBySide()
{
    QFETCH(int, side);
    QFETCH(QString, flavour);
    QFETCH(QSize, stored);
    QCOMPARE(FreedesktopThumbnails::flavourFor(side), flavour);
    QTemporaryDir dir;
    const QString path = copyTo(dir, u"jpeg_4000x1000.jpg"_s);
    const QString root = dir.filePath(u"thumbs"_s);
    ThumbnailCache::Options options;
    options.freedesktopRoot = root;
    ThumbnailCache cache(options);
    const ThumbnailCache::Thumbnail t = waitReady(cache, path, side);
    QCOMPARE(t.state, ThumbnailCache::State::Ready);
    // The integer division drops the fraction: a side of 257 gives a height of 64, not 64.25.
    QCOMPARE(t.image.size(), QSize(side, side / 4));
    // All four flavours are looked at, so a thumbnail stored in a second one would show as well.
    QStringList made;
    for (const QString& f : {u"normal"_s, u"large"_s, u"x-large"_s, u"xx-large"_s}) {
        const QString file = root + u'/' + f + u'/' + ThumbnailCache::freedesktopFileName(path);
        if (QFileInfo::exists(file)) {
            made << f;
            QCOMPARE(QImage(file, "png").size(), stored);
        }
    }
    QCOMPARE(made, flavour.isEmpty() ? QStringList() : QStringList{flavour});
    // A fresh cache finds what was made there instead of decoding again.
    if (!flavour.isEmpty()) {
        ThumbnailCache::Options again = options;
        // This decoder returns only empty results, so the image below can come from nowhere but
        // the stored thumbnail. Side 1025 is left out because nothing was stored for it.
        again.decoder = [](const QString&, int) { return ImageDecoder::Result(); };
        ThumbnailCache second(again);
        QCOMPARE(waitReady(second, path, side).image.size(), QSize(side, side / 4));
    }
}

void TestThumbnailCache::freedesktopThumbnailReused()
{
    QTemporaryDir dir;
    const QString path = copyTo(dir, u"jpeg_rgb_640x480.jpg"_s);
    const QString root = dir.filePath(u"thumbs"_s);
    // A file manager's thumbnail: plain green, so a reuse is visible.
    QImage green(256, 192, QImage::Format_RGB32);
    green.fill(Qt::green);
    const FreedesktopThumbnails shared(root);
    // Stored with the picture's present modification time, which is what makes it valid for reuse.
    QVERIFY(shared.store(u"large"_s, path, QFileInfo(path).lastModified(), 153600, QSize(640, 480),
                         green));
    ThumbnailCache::Options options;
    options.freedesktopRoot = root;
    ThumbnailCache cache(options);
    const ThumbnailCache::Thumbnail t = waitReady(cache, path, 160);
    QCOMPARE(t.state, ThumbnailCache::State::Ready);
    QCOMPARE(t.image.size(), QSize(160, 119)); // the fit rule truncates 119.99...
    // A point near the middle. Green here means the stored thumbnail was scaled down and the
    // picture itself was not decoded for it.
    QCOMPARE(QColor(t.image.pixel(80, 60)), QColor(Qt::green));
    QCOMPARE(t.fullSize, QSize(640, 480));
    QCOMPARE(t.depth, 24); // from the picture's own header
}

void TestThumbnailCache::freedesktopThumbnailWithOtherTimeIgnored()
{
    QTemporaryDir dir;
    const QString path = copyTo(dir, u"jpeg_rgb_640x480.jpg"_s);
    const QString root = dir.filePath(u"thumbs"_s);
    QImage green(256, 192, QImage::Format_RGB32);
    green.fill(Qt::green);
    const FreedesktopThumbnails shared(root);
    // Ten seconds off the picture's real time. The name still matches, so only the time stored
    // inside the thumbnail can tell that it is stale.
    QVERIFY(shared.store(u"large"_s, path, QFileInfo(path).lastModified().addSecs(-10), 153600,
                         QSize(640, 480), green));
    ThumbnailCache::Options options;
    options.freedesktopRoot = root;
    ThumbnailCache cache(options);
    const ThumbnailCache::Thumbnail t = waitReady(cache, path, 160);
    QCOMPARE(t.state, ThumbnailCache::State::Ready);
    QVERIFY(QColor(t.image.pixel(80, 60)) != QColor(Qt::green));
    // ... and the stale one was replaced by ours.
    const FreedesktopThumbnails::Found found =
        shared.find(path, QFileInfo(path).lastModified(), 160);
    QVERIFY(!found.image.isNull());
    QVERIFY(QColor(found.image.pixel(80, 60)) != QColor(Qt::green));
}

// Makes a write fail halfway by lowering the process's file size limit, then checks that store()
// reports it, that the old thumbnail is unchanged to the byte and that no partial file stays
// behind.
void TestThumbnailCache::freedesktopStoreThatCannotWriteKeepsTheOldOne()
{
    QTemporaryDir dir;
    const QString path = copyTo(dir, u"jpeg_rgb_640x480.jpg"_s);
    const QString root = dir.filePath(u"thumbs"_s);
    const QDateTime changed = QFileInfo(path).lastModified();
    QImage green(256, 192, QImage::Format_RGB32);
    green.fill(Qt::green);
    const FreedesktopThumbnails shared(root);
    QVERIFY(shared.store(u"large"_s, path, changed, 153600, QSize(640, 480), green));
    const QString file = shared.thumbnailPath(u"large"_s, path);
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    // Noise that stays a PNG of a few KiB, more than the file size limit lets through.
    QImage noise(48, 48, QImage::Format_RGB32);
    // The fixed seed gives the same noise, and so the same file size, in every run.
    QRandomGenerator random(5);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that store() can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked only after limit and signal handler are restored. A failing
    // QVERIFY returns at once and would leave both in place for the rest of the program.
    const bool stored = shared.store(u"large"_s, path, changed, 153600, QSize(640, 480), noise);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    // Confirms that the limit lies between the two files: the green thumbnail is below it, the
    // noise above.
    QVERIFY(old.size() < 1024);
    QVERIFY2(!stored, "a thumbnail that could not be written is no success");
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), old);
    // Hidden files are listed too, so a temporary file with a leading dot would be found.
    QCOMPARE(QDir(root + u"/large"_s).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(file).fileName()});
}

// Work in the background writes through pauses: byte for byte the file written without them.
void TestThumbnailCache::freedesktopStoreWithPausesWritesTheSameFile()
{
    QTemporaryDir dir;
    const QString path = copyTo(dir, u"jpeg_rgb_640x480.jpg"_s);
    const QDateTime changed = QFileInfo(path).lastModified();
    // Noise, so that the encoder hands its output over in several pieces.
    QImage noise(256, 192, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    const FreedesktopThumbnails plain(dir.filePath(u"plain"_s));
    const FreedesktopThumbnails paused(dir.filePath(u"paused"_s));
    int pauses = 0;
    QVERIFY(plain.store(u"large"_s, path, changed, 153600, QSize(640, 480), noise));
    QVERIFY(paused.store(u"large"_s, path, changed, 153600, QSize(640, 480), noise,
                         [&pauses] { ++pauses; }));
    QVERIFY2(pauses > 2, qPrintable(QString::number(pauses)));
    QFile a(plain.thumbnailPath(u"large"_s, path));
    QFile b(paused.thumbnailPath(u"large"_s, path));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    QVERIFY(bytes.size() > 100000);
    QCOMPARE(b.readAll(), bytes);
    const FreedesktopThumbnails::Found found = paused.find(path, changed, 256);
    QCOMPARE(found.image.convertToFormat(noise.format()), noise);
    QCOMPARE(found.originalSize, QSize(640, 480));
}

QTEST_MAIN(TestThumbnailCache)
#include "tst_imaging_thumbnailcache.moc"
