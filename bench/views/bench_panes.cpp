// The preliminary pane with 6 visible rows over a 30000-entry set of 24-megapixel JPEGs
// (created here): a scroll step with every thumbnail cached, and the time from a cold cache
// until all 6 rows show their pictures, against decoding the same 6 files at full size (what
// a repaint that decodes every visible file costs) in the same run.
#include "document/CLumarexDoc.h"
#include "imaging/ThumbnailCache.h"
#include "platform/UserInterface.h"
#include "views/CPredvView.h"
#include "views/CacheThumbnailSource.h"
#include "views/ViewServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include "support/DocumentFixture.h"
#include "support/NullUserInterface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace lmx;

namespace {

using NullUi = test::NullUserInterface;

constexpr int kVisibleRows = 6;
constexpr int kEntries = 30000;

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
            const QString path = dir.filePath(QStringLiteral("big%1.jpg").arg(i));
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
    std::unique_ptr<ThumbnailCache> cache;
    std::unique_ptr<CacheThumbnailSource> source;
    ViewServices services;
    std::unique_ptr<CPredvView> view;

    Pane()
    {
        const QStringList& paths = Files::instance().paths;
        for (int i = 0; i < kEntries; ++i) {
            std::array<QString, kFieldCount> f;
            const QString& path = paths[i % kVisibleRows];
            f[FieldName] = path.section(u'/', -1);
            f[FieldImageFile] = path;
            doc->preliminarySet().appendFields(f);
        }
        resetCache();
    }

    // A new cache, with a new pane connected to it.
    void resetCache()
    {
        view.reset();
        source.reset();
        ThumbnailCache::Options options;
        options.workers = 2;
        options.useFreedesktopCache = false;
        cache = std::make_unique<ThumbnailCache>(options);
        source = std::make_unique<CacheThumbnailSource>(*cache);
        services.thumbnails = source.get();
        view = std::make_unique<CPredvView>(*doc, services);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(600, kVisibleRows * 170 - 10);
        view->show(); // painted first by the caller: no decode starts before it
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
