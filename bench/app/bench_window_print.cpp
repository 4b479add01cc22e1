// The running program's printing: 1500 photographs printed to a PDF through the window's
// print command (57608, the path of the print dialog and of the preview's Print) against
// `lumarex-tool pdf` of the same set, alternating, each run a process of its own; the
// longest stall of the user-interface thread while the window prints. Then the print
// preview in the running program: its resident memory before the preview opens, at the
// first page and after 50 steps of paging and zooming, for sets of 15, 1500 and 30000
// records.
//
//   LMX_BENCH_RUNS  runs of each print figure (3); the median is shown
#include "WindowBench.h"
#include "support/DocumentFixture.h"

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/DirectoryBar.h"
#include "app/PrintController.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "imaging/ThumbnailCache.h"
#include "support/ProcessStatus.h"
#include "views/CSheetPreview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

using namespace lmx;
using namespace lmx::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kPhotos = 40;
constexpr int kPrinted = 1500;
constexpr int kPreviewSteps = 50;
constexpr int kFolderPictures = 3000;

QString workDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
           u"/lumarex-bench-window-print"_s;
}

QString setFile(int records)
{
    return workDir() + u"/set%1.lmx"_s.arg(records);
}

void writeSet(const QStringList& photos, int records)
{
    if (QFileInfo::exists(setFile(records)))
        return;
    BenchProgram program;
    if (!program.start())
        return;
    CLumarexDoc& doc = *program.app->documents().first();
    test::setUpFinalSet(doc, [&](FinalSetChange& change) {
        for (int i = 0; i < records; ++i) {
            std::array<QString, kFieldCount> f;
            f[0] = u"photo%1.jpg"_s.arg(i);
            f[1] = u"Поле %1"_s.arg(i % 97);
            f[2] = u"%1"_s.arg(i);
            f[12] = photos.at(i % photos.size());
            change.set().appendFields(f);
        }
    });
    if (!doc.OnSaveDocument(setFile(records)))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(setFile(records)));
}

// --- the children: each prints its figures on one line

CLumarexDoc* openShown(BenchProgram& program, int records)
{
    if (!program.start({setFile(records)}))
        return nullptr;
    CMainFrame& frame = program.frame();
    frame.setGeometry(0, 0, 1920, 1080);
    frame.show();
    waitUntil([] { return false; }, 300);
    return &frame.activeChildFrame()->document();
}

// `folder`: chosen in the directory bar first, so that its thumbnails are being made ahead on
// every core when the print starts (the child's thumbnail cache is a new, empty one).
int childWindowPrint(const QString& pdf, const QString& folder)
{
    BenchProgram program(pdf);
    if (!openShown(program, kPrinted))
        return 1;
    if (!folder.isEmpty()) {
        Q_EMIT program.frame().directoryBar()->enterPressed(folder);
        waitUntil([&] { return program.app->thumbnailCache().prefetchTotal() > 0; }, 10000);
    }
    StallWatchdog watchdog;
    waitUntil([] { return false; }, 100);
    QFile::remove(pdf);
    watchdog.restart();
    QElapsedTimer clock;
    clock.start();
    program.frame().routeCommand(cmd::PrintDirect);
    const qint64 ms = clock.elapsed();
    const double stall = watchdog.longestStallMs();
    if (!program.frame().printing().lastPrintSucceeded())
        return 1;
    const int aheadLeft = folder.isEmpty() ? 0
                                           : program.app->thumbnailCache().prefetchTotal() -
                                                 program.app->thumbnailCache().prefetchDone();
    std::printf("%lld %.1f %d\n", (long long)ms, stall, aheadLeft);
    return 0;
}

int childPreview(int records)
{
    BenchProgram program;
    CLumarexDoc* doc = openShown(program, records);
    if (!doc)
        return 1;
    CMainFrame& frame = program.frame();
    const double before = residentMiB();
    StallWatchdog watchdog;
    frame.routeCommand(cmd::PrintPreview);
    CSheetPreview* preview = frame.printing().preview();
    if (!preview)
        return 1;
    const auto shown = [preview] {
        return waitUntil([preview] { return preview->isPageShown(preview->currentPage()); }, 60000);
    };
    if (!shown())
        return 1;
    const double first = residentMiB();
    watchdog.restart();
    // Forward through the pages, zooming in twice and out again on every fifth.
    for (int step = 0; step < kPreviewSteps; ++step) {
        if (step % 5 == 4) {
            preview->zoomIn();
            shown();
            preview->zoomIn();
            shown();
            preview->zoomOut();
            shown();
            preview->zoomOut();
        } else if (preview->currentPage() < preview->pageCount()) {
            preview->nextPage();
        } else {
            preview->setPage(1);
        }
        if (!shown())
            return 1;
    }
    const double stall = watchdog.longestStallMs();
    const double after = residentMiB();
    frame.printing().closePreview();
    waitUntil([] { return false; }, 200);
    const double closed = residentMiB();
    std::printf("%.1f %.1f %.1f %.1f %.1f\n", before, first, after, closed, stall);
    return 0;
}

// --- the parent

std::vector<double>
runChild(const QStringList& arguments, qint64* wallMs = nullptr,
         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    p.start(arguments.first(), arguments.mid(1));
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    if (wallMs)
        *wallMs = clock.elapsed();
    std::vector<double> figures;
    for (const QByteArray& word : p.readAllStandardOutput().simplified().split(' '))
        if (!word.isEmpty())
            figures.push_back(word.toDouble());
    return figures;
}

QString g_self;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct PrintFigures
{
    std::vector<double> toolMs, windowMs, stallMs, aheadMs, aheadStallMs, aheadLeft;
};
PrintFigures g_print;
std::map<int, std::vector<double>> g_preview;

void BM_PrintToPdf(benchmark::State& state)
{
    const int runs = qEnvironmentVariableIsSet("LMX_BENCH_RUNS")
                         ? std::max(1, qEnvironmentVariableIntValue("LMX_BENCH_RUNS"))
                         : 3;
    const QString pdf = workDir() + u"/printed.pdf"_s;
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            QFile::remove(pdf);
            qint64 toolMs = 0;
            runChild({QString::fromUtf8(LUMAREX_TOOL_PATH), u"pdf"_s, setFile(kPrinted), pdf},
                     &toolMs);
            if (!QFileInfo::exists(pdf)) {
                state.SkipWithError("lumarex-tool pdf failed");
                return;
            }
            g_print.toolMs.push_back(double(toolMs));
            const std::vector<double> w = runChild({g_self, u"--child"_s, u"print"_s, pdf});
            if (w.size() != 3) {
                state.SkipWithError("the window's print failed");
                return;
            }
            g_print.windowMs.push_back(w[0]);
            g_print.stallMs.push_back(w[1]);
            const QString cache = workDir() + u"/cache%1"_s.arg(run);
            QDir(cache).removeRecursively();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"XDG_CACHE_HOME"_s, cache);
            const std::vector<double> a =
                runChild({g_self, u"--child"_s, u"print"_s, pdf, linkedFolder(kFolderPictures)},
                         nullptr, env);
            QDir(cache).removeRecursively();
            if (a.size() != 3) {
                state.SkipWithError("the window's print beside work ahead failed");
                return;
            }
            g_print.aheadMs.push_back(a[0]);
            g_print.aheadStallMs.push_back(a[1]);
            g_print.aheadLeft.push_back(a[2]);
        }
        state.SetIterationTime(median(g_print.windowMs) / 1000.0);
    }
    state.counters["tool_ms"] = median(g_print.toolMs);
    state.counters["stall_ms"] = median(g_print.stallMs);
}

void BM_PreviewMemory(benchmark::State& state)
{
    const int records = int(state.range(0));
    for (auto _ : state) {
        const std::vector<double> f =
            runChild({g_self, u"--child"_s, u"preview"_s, QString::number(records)});
        if (f.size() != 5) {
            state.SkipWithError("the preview failed");
            return;
        }
        g_preview[records] = f;
        state.SetIterationTime(0.001);
        state.counters["grown_MiB"] = f[2] - f[0];
    }
}

void summary()
{
    if (!g_print.windowMs.empty()) {
        const double tool = median(g_print.toolMs), window = median(g_print.windowMs);
        std::printf("\n%d photographs printed to a PDF (medians of %zu alternating runs; load "
                    "average at the end %s):\n",
                    kPrinted, g_print.windowMs.size(), test::loadAverageNow().constData());
        std::printf("  the window's print command %6.0f ms | lumarex-tool pdf %6.0f ms | ratio "
                    "%.2f (goal <= 1.2)\n",
                    window, tool, tool > 0 ? window / tool : 0.0);
        std::printf("  longest stall of the user-interface thread while printing: %.1f ms "
                    "(longest of all runs %.1f ms; goal <= 50)\n",
                    median(g_print.stallMs),
                    *std::max_element(g_print.stallMs.begin(), g_print.stallMs.end()));
        for (size_t i = 0; i < g_print.windowMs.size(); ++i)
            std::printf(
                "    run %zu: tool %.0f ms, window %.0f ms, window beside work ahead %.0f ms\n",
                i + 1, g_print.toolMs[i], g_print.windowMs[i], g_print.aheadMs[i]);
        const double ahead = median(g_print.aheadMs);
        std::printf("  the window's print while a folder of %d pictures is made ahead %6.0f ms | "
                    "ratio to the tool %.2f (goal <= 1.2) | stall %.1f ms | left to make "
                    "ahead when the print ended: %.0f\n",
                    kFolderPictures, ahead, tool > 0 ? ahead / tool : 0.0,
                    median(g_print.aheadStallMs), median(g_print.aheadLeft));
    }
    if (!g_preview.empty()) {
        std::printf("\nThe print preview in the running program, resident memory (MiB): before, "
                    "first page, after %d steps of paging and zooming, closed; longest stall "
                    "(load average at the end %s):\n",
                    kPreviewSteps, test::loadAverageNow().constData());
        for (const auto& [records, f] : g_preview)
            std::printf("  %5d records: %6.1f  %6.1f  %6.1f  %6.1f | grown %6.1f MiB | stall "
                        "%.1f ms\n",
                        records, f[0], f[1], f[2], f[3], f[2] - f[0], f[4]);
        if (g_preview.count(15)) {
            const double base = g_preview[15][2] - g_preview[15][0];
            for (const auto& [records, f] : g_preview)
                if (records != 15)
                    std::printf("  growth of %d records / growth of 15: %.2f; resident after, "
                                "%d / 15: %.2f (goal <= 1.2)\n",
                                records, base > 0 ? (f[2] - f[0]) / base : 0.0, records,
                                f[2] / g_preview[15][2]);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        const QStringList args = QCoreApplication::arguments().mid(2);
        if (args.value(0) == u"print")
            return childWindowPrint(args.value(1), args.value(2));
        if (args.value(0) == u"preview")
            return childPreview(args.value(1).toInt());
        return 2;
    }
    g_self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    {
        int fakeArgc = 1;
        QApplication app(fakeArgc, argv);
        QDir().mkpath(workDir());
        const QStringList photos = photoPool(u"lumarex-bench-window-photos"_s, kPhotos);
        for (int records : {15, kPrinted, 30000})
            writeSet(photos, records);
    }
    benchmark::RegisterBenchmark("window_print_pdf/records1500", BM_PrintToPdf)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("window_preview_memory/records", BM_PreviewMemory)
        ->Arg(15)
        ->Arg(1500)
        ->Arg(30000)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}
