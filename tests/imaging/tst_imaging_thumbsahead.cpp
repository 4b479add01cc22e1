#include "imaging/FreedesktopThumbnails.h"
#include "imaging/ThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// A decoder that records the order of its calls, fails for names starting with "bad" and can
// hold two chosen pictures until released.
// Background threads run at a lowered priority: on a busy machine they may wait long for a
// core, which is no fault.
constexpr int kPatienceMs = 60000;

// Each held name has two semaphores: the decoding thread releases "entered" on arrival and then
// blocks on "release" until the test lets it go. Neither side needs to guess at timing.
struct DecoderDouble
{
    // Guards calls, which the decoding threads append to while the test reads. The held names are
    // set before work is queued and not changed afterwards.
    QMutex mutex;
    QStringList calls;
    QString held;
    QSemaphore entered;
    QSemaphore release;
    QString held2;
    QSemaphore entered2;
    QSemaphore release2;

    ImageDecoder::Result decode(const QString& path, int)
    {
        // The lock ends before the thread may block below. If it were kept, seen() would hang for
        // as long as a picture is held.
        const QString name = QFileInfo(path).fileName();
        {
            QMutexLocker lock(&mutex);
            calls << name;
        }
        if (name == held) {
            entered.release();
            // One release lets one call through, so a second decode of the same name would stop
            // here again.
            release.acquire();
        }
        if (name == held2) {
            entered2.release();
            release2.acquire();
        }
        // Returned unfilled, the result stands for a failed decode. Otherwise the side asked for
        // is ignored and a fixed 300 by 200 image is given for a picture of 3000 by 2000.
        ImageDecoder::Result r;
        if (name.startsWith(u"bad"))
            return r;
        r.image = QImage(300, 200, QImage::Format_RGB32);
        r.image.fill(Qt::darkGreen);
        r.fullSize = QSize(3000, 2000);
        return r;
    }
    QStringList seen()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }
};

class Fixture
{
public:
    explicit Fixture(const QStringList& names)
    {
        for (const QString& n : names) {
            QFile f(m_pictures.filePath(n));
            f.open(QIODevice::WriteOnly);
            f.write("not decoded: the double stands in for the decoder");
            m_paths << f.fileName();
        }
        ThumbnailCache::Options options;
        options.workers = 1;
        options.freedesktopRoot = m_thumbnails.path();
        options.decoder = [this](const QString& p, int s) { return decoder.decode(p, s); };
        cache = std::make_unique<ThumbnailCache>(options);
    }
    // A test that failed while a decode was held ends at once instead of at its timeout.
    ~Fixture()
    {
        decoder.release.release(100);
        decoder.release2.release(100);
        cache.reset();
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    QStringList paths(const QStringList& names) const
    {
        QStringList out;
        for (const QString& n : names)
            out << m_pictures.filePath(n);
        return out;
    }
    bool madeAhead(const QString& name) const
    {
        return QFile::exists(FreedesktopThumbnails(m_thumbnails.path())
                                 .thumbnailPath(u"normal"_s, m_pictures.filePath(name)));
    }
    bool settled() const { return cache->prefetchDone() == cache->prefetchTotal(); }
    QString thumbnailRoot() const { return m_thumbnails.path(); }

    // Declared before the cache and so destroyed after it, as the cache's decoder function calls
    // into this object.
    DecoderDouble decoder;
    std::unique_ptr<ThumbnailCache> cache;

private:
    QTemporaryDir m_pictures;
    QTemporaryDir m_thumbnails;
    QStringList m_paths;
};

const QStringList kFolder = {u"a1.jpg"_s, u"a2.jpg"_s, u"a3.jpg"_s, u"a4.jpg"_s, u"a5.jpg"_s};

} // namespace

class TestThumbsAhead : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void makesTheWholeListIntoTheSharedCache()
    {
        Fixture f(kFolder);
        QSignalSpy progress(f.cache.get(), &ThumbnailCache::prefetchProgress);
        f.cache->prefetch(0, 1, f.paths(kFolder), 128);
        QTRY_VERIFY_WITH_TIMEOUT(f.settled(), kPatienceMs);
        QCOMPARE(f.decoder.seen(), kFolder);
        for (const QString& n : kFolder)
            QVERIFY2(f.madeAhead(n), qPrintable(n));
        QCOMPARE(progress.last(), QVariantList({5, 5}));
        QCOMPARE(f.cache->prefetchMade(), 5);
        // Made ahead means made once: the same folder again decodes nothing.
        f.cache->prefetch(0, 2, f.paths(kFolder), 128);
        QTRY_VERIFY_WITH_TIMEOUT(f.settled() && f.cache->prefetchDone() == 5, kPatienceMs);
        QCOMPARE(f.decoder.seen().size(), 5);
        QCOMPARE(f.cache->prefetchMade(), 5);
    }

    // Two records may name one picture and records without a picture name none: the count
    // still reaches its end.
    void eachPictureCountsOnce()
    {
        Fixture f(kFolder);
        const QString a = f.paths({u"a1.jpg"_s}).front();
        const QString b = f.paths({u"a2.jpg"_s}).front();
        QSignalSpy progress(f.cache.get(), &ThumbnailCache::prefetchProgress);
        // Five entries, of which two are empty and one is a repeat: the total is 2.
        f.cache->prefetch(0, 1, {a, QString(), QString(), a, b}, 128);
        QTRY_VERIFY_WITH_TIMEOUT(f.settled(), kPatienceMs);
        QCOMPARE(f.cache->prefetchTotal(), 2);
        QCOMPARE(f.decoder.seen(), QStringList({u"a1.jpg"_s, u"a2.jpg"_s}));
        QCOMPARE(progress.last(), QVariantList({2, 2}));
    }

    // Waiting until idle covers the work ahead: the whole list is through when it returns.
    void waitingUntilIdleCoversTheWorkAhead()
    {
        Fixture f(kFolder);
        f.cache->prefetch(0, 1, f.paths(kFolder), 128);
        QVERIFY(f.cache->waitForIdle(20000));
        QCOMPARE(f.cache->prefetchDone(), 5);
        QCOMPARE(f.decoder.seen(), kFolder);
    }

    // Newest first: the rows on screen now are the ones asked for last.
    void theNewestScreenRequestIsDecodedFirst()
    {
        const QStringList rows = {u"v0.jpg"_s, u"v1.jpg"_s, u"v2.jpg"_s, u"v3.jpg"_s, u"v4.jpg"_s};
        Fixture f(rows);
        f.decoder.held = u"v0.jpg"_s;
        for (const QString& path : f.paths(rows)) {
            QCOMPARE(f.cache->request(path, 128).state, ThumbnailCache::State::Pending);
            if (path.endsWith(u"v0.jpg"))
                f.decoder.entered.acquire(); // the only worker is busy: the rest wait
        }
        f.decoder.release.release();
        QVERIFY(f.cache->waitForIdle(kPatienceMs));
        QCOMPARE(f.decoder.seen(),
                 QStringList({u"v0.jpg"_s, u"v4.jpg"_s, u"v3.jpg"_s, u"v2.jpg"_s, u"v1.jpg"_s}));
    }

    // While a pane's request waits, nothing is started ahead, however long the wait: longer
    // than the bounded pause of work already running ahead.
    void aVisibleRequestGoesFirst()
    {
        const QStringList rows = {u"v0.jpg"_s, u"v1.jpg"_s, u"v2.jpg"_s};
        Fixture f(kFolder + rows);
        f.decoder.held = u"v0.jpg"_s;
        QCOMPARE(f.cache->request(f.paths({u"v0.jpg"_s}).front(), 128).state,
                 ThumbnailCache::State::Pending);
        f.decoder.entered.acquire();
        f.cache->prefetch(0, 1, f.paths(kFolder), 128);
        for (const QString& path : f.paths(rows.mid(1)))
            QCOMPARE(f.cache->request(path, 128).state, ThumbnailCache::State::Pending);
        QTest::qWait(700);
        QCOMPARE(f.decoder.seen(), QStringList{u"v0.jpg"_s});
        f.decoder.release.release();
        QTRY_VERIFY_WITH_TIMEOUT(f.settled() && f.cache->prefetchDone() == 5, kPatienceMs);
        QCOMPARE(f.decoder.seen(), QStringList({u"v0.jpg"_s, u"v2.jpg"_s, u"v1.jpg"_s}) + kFolder);
    }

    // A picture already being made ahead stands still while a pane's decode runs.
    void workAheadWaitsWhileTheScreenDecodes()
    {
        Fixture f(kFolder + QStringList{u"v.jpg"_s});
        f.decoder.held = u"a1.jpg"_s;
        f.decoder.held2 = u"v.jpg"_s;
        f.cache->prefetch(0, 1, f.paths({u"a1.jpg"_s}), 128);
        f.decoder.entered.acquire();
        QCOMPARE(f.cache->request(f.paths({u"v.jpg"_s}).front(), 128).state,
                 ThumbnailCache::State::Pending);
        // Reached while a1.jpg is still held: a pane's decode starts without waiting for the one
        // ahead to finish.
        f.decoder.entered2.acquire();
        f.decoder.release.release(); // decoded ahead; the write waits for the screen
        QTest::qWait(100);
        QVERIFY(!f.madeAhead(u"a1.jpg"_s));
        QCOMPARE(f.cache->prefetchDone(), 0);
        f.decoder.release2.release();
        QVERIFY(f.cache->waitForIdle(20000));
        QVERIFY(f.madeAhead(u"a1.jpg"_s));
        QCOMPARE(f.cache->prefetchDone(), 1);
    }

    // While the window draws a frame nothing ahead goes on; once the event loop is back, it does.
    void workAheadWaitsForTheFrame()
    {
        Fixture f(kFolder);
        f.cache->holdAheadForFrame();
        f.cache->prefetch(0, 1, f.paths(kFolder), 128);
        QThread::msleep(50); // the event loop does not run: the frame is still being drawn
        QVERIFY(f.decoder.seen().isEmpty());
        QCOMPARE(f.cache->prefetchDone(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(f.settled() && f.cache->prefetchDone() == 5, kPatienceMs);
        QCOMPARE(f.decoder.seen(), kFolder);
    }

    // While a long run the user waits for holds the work ahead, nothing of it goes on, though
    // the event loop runs; after the release it does.
    void workAheadWaitsWhileHeld()
    {
        Fixture f(kFolder);
        f.cache->holdAhead();
        f.cache->prefetch(0, 1, f.paths(kFolder), 128);
        QTest::qWait(50);
        QVERIFY(f.decoder.seen().isEmpty());
        QCOMPARE(f.cache->prefetchDone(), 0);
        f.cache->releaseAhead();
        QTRY_VERIFY_WITH_TIMEOUT(f.settled() && f.cache->prefetchDone() == 5, kPatienceMs);
        QCOMPARE(f.decoder.seen(), kFolder);
    }

    void aNewFolderDropsTheQueuedWork()
    {
        const QStringList other = {u"b1.jpg"_s, u"b2.jpg"_s};
        Fixture f(kFolder + other);
        f.decoder.held = u"a1.jpg"_s;
        f.cache->prefetch(0, 1, f.paths(kFolder), 128);
        f.decoder.entered.acquire();
        // Same rank, other identifier: the four waiting pictures are dropped. a1.jpg is already
        // being decoded and runs to its end, but it does not count towards the new total of 2.
        f.cache->prefetch(0, 2, f.paths(other), 128);
        f.decoder.release.release();
        QTRY_VERIFY_WITH_TIMEOUT(f.settled() && f.cache->prefetchDone() == 2, kPatienceMs);
        QTest::qWait(50);
        QCOMPARE(f.decoder.seen(), QStringList({u"a1.jpg"_s, u"b1.jpg"_s, u"b2.jpg"_s}));
        QCOMPARE(f.cache->prefetchTotal(), 2);
    }

    // A pane whose set went drops its own list, not one that replaced it meanwhile.
    void anEmptyListDropsOnlyItsOwn()
    {
        Fixture f(kFolder);
        f.decoder.held = u"a1.jpg"_s;
        f.cache->prefetch(0, 1, f.paths(kFolder), 128);
        f.decoder.entered.acquire();
        // Identifier 9 does not match the list in place, so all five stay. The next call, with
        // identifier 1, empties it.
        f.cache->prefetch(0, 9, {}, 128);
        QCOMPARE(f.cache->prefetchTotal(), 5);
        f.cache->prefetch(0, 1, {}, 128);
        QCOMPARE(f.cache->prefetchTotal(), 0);
        f.decoder.release.release();
        QVERIFY(f.cache->waitForIdle(20000));
        QCOMPARE(f.decoder.seen(), QStringList{u"a1.jpg"_s});
    }

    void theFinalSetComesAfterThePreliminarySet()
    {
        Fixture f(kFolder + QStringList{u"f1.jpg"_s});
        f.decoder.held = u"a1.jpg"_s;
        f.cache->prefetch(0, 1, f.paths({u"a1.jpg"_s}), 128);
        f.decoder.entered.acquire();
        // Queued before the rest of rank 0, yet f1.jpg has to come last because its rank is 1.
        f.cache->prefetch(1, 7, f.paths({u"f1.jpg"_s}), 128);
        f.cache->prefetch(0, 1, f.paths({u"a1.jpg"_s}), 128); // the same list again
        // Replaces only the list of rank 0. Its four pictures and the one of rank 1 make the total
        // of 5.
        f.cache->prefetch(0, 3, f.paths(kFolder.mid(1)), 128);
        f.decoder.release.release();
        QTRY_VERIFY_WITH_TIMEOUT(f.settled() && f.cache->prefetchTotal() == 5, kPatienceMs);
        QCOMPARE(f.decoder.seen(), kFolder + QStringList{u"f1.jpg"_s});
    }

    void aStartFurtherOnGoesOnFromThere()
    {
        Fixture f(kFolder);
        f.decoder.held = u"a1.jpg"_s;
        f.cache->prefetch(0, 1, f.paths(kFolder), 128);
        f.decoder.entered.acquire();
        // The user scrolled down to the fourth picture: the next screens first, then the rest.
        f.cache->prefetch(0, 1, f.paths(kFolder), 128, 3);
        f.decoder.release.release();
        QTRY_VERIFY_WITH_TIMEOUT(f.settled() && f.cache->prefetchDone() == 5, kPatienceMs);
        QCOMPARE(f.decoder.seen(),
                 QStringList({u"a1.jpg"_s, u"a4.jpg"_s, u"a5.jpg"_s, u"a2.jpg"_s, u"a3.jpg"_s}));
    }

    void aFailedPictureIsTriedAgainOnlyWhenItChanges()
    {
        const QStringList names = {u"bad.jpg"_s, u"good.jpg"_s};
        Fixture f(names);
        f.cache->prefetch(0, 1, f.paths(names), 128);
        QTRY_VERIFY_WITH_TIMEOUT(f.settled(), kPatienceMs);
        f.cache->prefetch(0, 2, f.paths(names), 128);
        // The failed picture counts as done, otherwise the list would never reach its end.
        QTRY_VERIFY_WITH_TIMEOUT(f.settled() && f.cache->prefetchDone() == 2, kPatienceMs);
        QTest::qWait(50);
        QCOMPARE(f.decoder.seen(), names);
        // A changed file is another file.
        QFile bad(f.paths({u"bad.jpg"_s}).front());
        QVERIFY(bad.open(QIODevice::Append));
        // Appending changes the file's size, so the remembered failure no longer fits. good.jpg is
        // unchanged, which leaves one more decode, the third.
        bad.write("more");
        bad.close();
        f.cache->prefetch(0, 3, f.paths(names), 128);
        QTRY_COMPARE_WITH_TIMEOUT(f.decoder.seen().size(), 3, kPatienceMs);
        QCOMPARE(f.decoder.seen().last(), u"bad.jpg"_s);
    }

    // A thumbnail that could not be written is through for this list but not made, and it is
    // not the picture's fault: the next list tries it again.
    void aFailedWriteIsTriedAgainByTheNextList()
    {
        const QStringList names = kFolder.mid(0, 2);
        Fixture f(names);
        // A file where the flavour's directory belongs: every write fails, even for root.
        const QString normal = f.thumbnailRoot() + u"/normal"_s;
        QFile blocker(normal);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.cache->prefetch(0, 1, f.paths(names), 128);
        QTRY_VERIFY_WITH_TIMEOUT(f.settled() && f.cache->prefetchDone() == 2, kPatienceMs);
        QCOMPARE(f.cache->prefetchMade(), 0);
        QVERIFY(!f.madeAhead(names.front()));
        QVERIFY(QFile::remove(normal));
        f.cache->prefetch(0, 2, f.paths(names), 128);
        QTRY_VERIFY_WITH_TIMEOUT(f.settled() && f.cache->prefetchDone() == 2, kPatienceMs);
        QCOMPARE(f.cache->prefetchMade(), 2);
        QCOMPARE(f.decoder.seen(), names + names);
        for (const QString& n : names)
            QVERIFY2(f.madeAhead(n), qPrintable(n));
    }

    void switchedOffNothingIsMadeAhead()
    {
        Fixture f(kFolder);
        f.cache->setPrefetchEnabled(false);
        f.cache->prefetch(0, 1, f.paths(kFolder), 128);
        QTest::qWait(50);
        QVERIFY(f.decoder.seen().isEmpty());
        QCOMPARE(f.cache->prefetchTotal(), 0);
        // The user's setting, asked as the work goes on.
        bool allowed = false;
        f.cache->setPrefetchEnabled(true);
        // Unlike the switch above, the rule is a function the cache calls for itself, so a change
        // of the variable needs no further call to set it.
        f.cache->setPrefetchRule([&allowed] { return allowed; });
        f.cache->prefetch(0, 3, f.paths(kFolder), 128);
        QTest::qWait(50);
        QVERIFY(f.decoder.seen().isEmpty());
        allowed = true;
        f.cache->prefetch(0, 4, f.paths(kFolder), 128);
        QTRY_COMPARE_WITH_TIMEOUT(f.decoder.seen(), kFolder, kPatienceMs);
        // Beyond the sizes the shared cache holds there is nothing to make ahead either.
        f.cache->prefetch(0, 2, f.paths(kFolder), 1500);
        QCOMPARE(f.cache->prefetchTotal(), 0);
    }
};

QTEST_GUILESS_MAIN(TestThumbsAhead)
#include "tst_imaging_thumbsahead.moc"
