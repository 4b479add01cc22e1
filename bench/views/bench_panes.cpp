// The preliminary pane with 6 visible rows over a 30000-entry set of 24-megapixel JPEGs
// (created here): a scroll step with every thumbnail cached, and the time from a cold cache
// until all 6 rows show their pictures, against decoding the same 6 files at full size (what
// a repaint that decodes every visible file costs) in the same run.
// With work ahead: the cached scroll step while another folder is being made ahead on every
// core, against the same step with nothing running; and a folder of 3000 distinct names
// scrolled from top to bottom a screen at a time after it was made ahead, every step's frame
// and the time until its 6 rows show, with no decode allowed.
#include "document/CLumarexDoc.h"
#include "imaging/ThumbnailCache.h"
#include "platform/UserInterface.h"
#include "views/CPredvView.h"
#include "views/CacheThumbnailSource.h"
#include "views/ViewServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include "support/DocumentFixture.h"
#include "support/NullUserInterface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

using NullUi = test::NullUserInterface;

constexpr int kVisibleRows = 6;
constexpr int kEntries = 30000;
// Every screen of the 3000-picture folder once.
constexpr int kPicturesPerScrollRun = 3000 / kVisibleRows - 1;

struct Files
{
    QTemporaryDir dir;
    QStringList paths;

    Files()
    {
        for (int i = 0; i < kVisibleRows; ++i) {
            // 6000 x 4000 with detail, so that the encoder and decoder do real work.
            QImage image(6000, 4000, QImage::Format_RGB32);
            QPainter p(&image);
            p.fillRect(image.rect(), QColor::fromHsv(i * 50, 160, 200));
            for (int k = 0; k < 400; ++k) {
                p.setPen(QColor::fromHsv((k * 37 + i * 11) % 360, 200, 120));
                p.drawLine((k * 97) % 6000, 0, (k * 53) % 6000, 4000);
            }
            p.end();
            const QString path = dir.filePath(u"big%1.jpg"_s.arg(i));
            image.save(path, "JPEG", 90);
            paths << path;
        }
    }
    static Files& instance()
    {
        static Files files;
        return files;
    }
};

// One pane as the child frame shows it, 6 rows high, over 30000 entries naming the 6 files.
struct Pane : test::BasicDocumentFixture<NullUi>
{
    std::atomic_int decodes{0}; // by the cache's workers
    std::unique_ptr<ThumbnailCache> cache;
    std::unique_ptr<CacheThumbnailSource> source;
    ViewServices services;
    std::unique_ptr<CPredvView> view;

    // Entries naming `paths` in turn.
    explicit Pane(const QStringList& paths = Files::instance().paths, int entries = kEntries)
    {
        for (int i = 0; i < entries; ++i) {
            std::array<QString, kFieldCount> f;
            const QString& path = paths[i % paths.size()];
            f[FieldName] = path.section(u'/', -1);
            f[FieldImageFile] = path;
            doc->preliminarySet().appendFields(f);
        }
        resetCache();
    }

    // A new cache, with a new pane connected to it.
    void resetCache(const QString& sharedRoot = QString())
    {
        view.reset();
        source.reset();
        ThumbnailCache::Options options;
        options.workers = sharedRoot.isEmpty() ? 2 : ThumbnailCache::defaultWorkers();
        options.useFreedesktopCache = !sharedRoot.isEmpty();
        options.freedesktopRoot = sharedRoot;
        options.decoder = [this](const QString& path, int side) {
            decodes.fetch_add(1);
            return ImageDecoder::decodeFile(path, side, ImageDecoder::kThumbnailBudgetBytes);
        };
        cache = std::make_unique<ThumbnailCache>(options);
        source = std::make_unique<CacheThumbnailSource>(*cache);
        services.thumbnails = source.get();
        view = std::make_unique<CPredvView>(*doc, services);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(600, kVisibleRows * 170 - 10);
        view->show(); // painted first by the caller: no decode starts before it
    }

    // Rows first .. first + 6 all drawn from a thumbnail (or failed): nothing waits.
    bool screenReady(qsizetype first)
    {
        const CRecordTable& set = doc->preliminarySet();
        for (qsizetype i = first; i < std::min(first + kVisibleRows, set.recordCount()); ++i) {
            if (cache->request(set.field(FieldImageFile, i), 160).state ==
                ThumbnailCache::State::Pending)
                return false;
        }
        return true;
    }

    bool allReady()
    {
        for (const QString& path : Files::instance().paths) {
            if (cache->request(path, 160).state != ThumbnailCache::State::Ready)
                return false;
        }
        return true;
    }
};

void BM_CachedScrollStep(benchmark::State& state)
{
    Pane pane;
    pane.view->viewport()->repaint();
    while (!pane.allReady())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QScrollBar* bar = pane.view->verticalScrollBar();
    if (pane.view->lastVisibleRow() != kVisibleRows - 1)
        state.SkipWithError("the pane does not show 6 rows");
    int position = 0;
    for (auto _ : state) {
        position = (position + 1) % 20000;
        bar->setValue(position);
        pane.view->viewport()->repaint();
    }
    state.counters["rows"] = pane.view->lastVisibleRow() + 1;
}
BENCHMARK(BM_CachedScrollStep)->Unit(benchmark::kMillisecond);

void BM_ColdFill(benchmark::State& state)
{
    Pane pane;
    for (auto _ : state) {
        pane.resetCache();
        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        QObject::connect(pane.cache.get(), &ThumbnailCache::thumbnailReady, &loop, [&] {
            if (pane.allReady())
                loop.quit();
        });
        pane.view->viewport()->repaint();
        if (!pane.allReady())
            loop.exec();
        pane.view->viewport()->repaint(); // the last of them on screen
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ColdFill)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The baseline: every visible file decoded at full size, as a repaint without a cache would.
void BM_FullDecodeOfSixFiles(benchmark::State& state)
{
    const QStringList& paths = Files::instance().paths;
    for (auto _ : state) {
        for (const QString& path : paths) {
            QImageReader reader(path);
            reader.setAllocationLimit(0);
            QImage image = reader.read();
            benchmark::DoNotOptimize(image.bits());
        }
    }
}
BENCHMARK(BM_FullDecodeOfSixFiles)->Iterations(3)->Unit(benchmark::kMillisecond);

// `count` new names (hard links) for the 6 files: each is a picture of its own to the caches.
QStringList namesFor(const QString& dir, int count)
{
    const QStringList& files = Files::instance().paths;
    QDir().mkpath(dir);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = u"%1/IMG_%2.jpg"_s.arg(dir).arg(i, 5, 10, QChar(u'0'));
        if (::link(QFile::encodeName(files[i % files.size()]).constData(),
                   QFile::encodeName(name).constData()) != 0)
            qFatal("cannot link %s", qPrintable(name));
        names << name;
    }
    return names;
}

void frameCounters(benchmark::State& state, std::vector<double> ms)
{
    // The machine's 1-minute load average at the end: the figures are only as good as the
    // machine was quiet.
    QFile loadavg(u"/proc/loadavg"_s);
    if (loadavg.open(QIODevice::ReadOnly))
        state.counters["load"] = loadavg.readAll().split(' ').value(0).toDouble();
    std::sort(ms.begin(), ms.end());
    // The rare long frames, which a percentile hides: past the 2 ms of a cached scroll step.
    state.counters["over_2ms"] = double(ms.end() - std::upper_bound(ms.begin(), ms.end(), 2.0));
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}

// The cached scroll step's frame (a repaint of 6 rows, all in memory), with another folder
// being made ahead on every core (argument 1) or nothing running (0).
void BM_FrameWhileAhead(benchmark::State& state)
{
    const bool ahead = state.range(0) != 0;
    QTemporaryDir work;
    Pane pane;
    pane.resetCache(work.filePath(u"thumbnails"_s));
    pane.view->viewport()->repaint();
    while (!pane.allReady())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The pane handed its own set (6 files): let that finish, then give the other folder.
    pane.cache->waitForIdle(120000);
    const QStringList other = namesFor(work.filePath(u"other"_s), 3000);
    if (ahead) {
        pane.cache->prefetch(1, 1, other, 160);
        QElapsedTimer warm;
        warm.start();
        while (warm.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QScrollBar* bar = pane.view->verticalScrollBar();
    std::vector<double> frames;
    int position = 0;
    for (auto _ : state) {
        position = (position + 1) % 20000;
        QElapsedTimer timer;
        timer.start();
        bar->setValue(position);
        pane.view->viewport()->repaint();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1e3);
        // Results of the work ahead come in between frames, as in the program's event loop.
        QApplication::processEvents();
    }
    if (ahead && pane.cache->prefetchDone() >= pane.cache->prefetchTotal())
        state.SkipWithError("the work ahead ended before the frames did: make the folder larger");
    frameCounters(state, frames);
    state.counters["made_ahead"] = pane.cache->prefetchDone();
    pane.cache->setPrefetchEnabled(false);
    pane.cache->waitForIdle(120000);
}
BENCHMARK(BM_FrameWhileAhead)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

// A folder of 3000 names made ahead by the pane's own hand-over, then scrolled from top to
// bottom a screen at a time: the frame of each step, and the time until its 6 rows show (read
// from the shared cache, never decoded).
void BM_ScrollFolderAfterAhead(benchmark::State& state)
{
    constexpr int kPictures = 3000;
    QTemporaryDir work;
    Pane pane(namesFor(work.filePath(u"folder"_s), kPictures), kPictures);
    pane.resetCache(work.filePath(u"thumbnails"_s));
    pane.view->viewport()->repaint();
    while (!pane.screenReady(0) || pane.cache->prefetchTotal() == 0 ||
           pane.cache->prefetchDone() < pane.cache->prefetchTotal()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        pane.view->viewport()->repaint();
    }
    // Only the first screen is in memory: every later step comes from the shared cache.
    pane.cache->waitForIdle(120000);
    const int decodedAhead = pane.decodes.load();
    QScrollBar* bar = pane.view->verticalScrollBar();
    const int units = pane.view->scrollUnitsPerImage();
    std::vector<double> frames, screens;
    qsizetype first = 0;
    for (auto _ : state) {
        first += kVisibleRows;
        if (first + kVisibleRows > kPictures)
            first = 0;
        QElapsedTimer timer;
        timer.start();
        bar->setValue(int(first) * units);
        pane.view->viewport()->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        while (!pane.screenReady(first))
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        pane.view->viewport()->repaint();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        screens.push_back(seconds * 1e3);
    }
    if (pane.decodes.load() != decodedAhead)
        state.SkipWithError("a step decoded a picture: it was not served from the cache");
    frameCounters(state, frames);
    std::sort(screens.begin(), screens.end());
    state.counters["screen_median_ms"] = screens[screens.size() / 2];
    state.counters["screen_max_ms"] = screens.back();
    state.counters["made_ahead"] = decodedAhead;
}
BENCHMARK(BM_ScrollFolderAfterAhead)
    ->UseManualTime()
    ->Iterations(kPicturesPerScrollRun)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Files::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
