// Printing: the print preview of 1500 and of 15 sheets (time to the first page shown, peak
// memory) against drawing that one page alone, and lumarex-tool pdf of 1500 photographs
// against decoding the same pictures at the cell's size alone. Every figure comes from a
// child process of its own, so that its peak memory is its own; the anchors run in the same
// session on the same files.
#include "document/CLumarexDoc.h"
#include "printing/ContactSheet.h"
#include "printing/SheetPrinting.h"
#include "support/DocumentFixture.h"
#include "support/NullUserInterface.h"
#include "support/ProcessStatus.h"
#include "views/CSheetPreview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Measures printing work in separate processes and sets the results beside simpler forms of the
// same work. Started plainly, the program makes the pictures and set files, registers the
// benchmarks and starts children; started with --child, it runs one scenario and prints three
// numbers. runProcess reads those numbers back through a pipe, report hands them to the benchmark
// library and keeps them by name, and summary turns the kept figures into ratios. The set files
// must be written before the first child starts, and a preview must run before the page alone,
// which takes its resolution from g_previewDpi.
constexpr int kPoolSize = 40;
// Turns sheets into records: 15 sheets need 300 records and 1500 sheets need 30000. The set files
// for the loading benchmark use the same factor.
constexpr int kPerSheet = 20;
const QSize kPhoto(4000, 3000); // 12 megapixels
const QSize kPreviewWindow(900, 700);

QString poolDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
           u"/lumarex-bench-print"_s;
}

QString poolFile(int i)
{
    // The index is padded to two digits, so 7 gives photo07.jpg.
    return poolDir() + u"/photo%1.jpg"_s.arg(i, 2, 10, QLatin1Char('0'));
}

// Photograph-like: gradients, grain and shapes, so that the JPEG coder has real work.
QImage syntheticPhoto(quint32 seed)
{
    QImage image(kPhoto, QImage::Format_RGB32);
    // The generator is seeded by the caller, so a given seed draws the same grain and the same
    // circles on every run.
    QRandomGenerator random(seed);
    const int w = kPhoto.width(), h = kPhoto.height();
    for (int y = 0; y < h; ++y) {
        // Rows are fetched through scanLine because it yields the start of a row whatever the
        // stride; Format_RGB32 makes a pixel one QRgb.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The grain runs from -12 to 11. At x = 3999 the red ramp gives 254, and 254 + 11 =
            // 265 would not fit a colour channel, hence the clamp.
            const int grain = int(random.bounded(24u)) - 12;
            line[x] = qRgb(std::clamp(x * 255 / w + grain, 0, 255),
                           std::clamp(y * 255 / h + grain, 0, 255),
                           std::clamp((x + y) * 128 / (w + h) + 60 + grain, 0, 255));
        }
    }
    QPainter painter(&image);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        painter.setPen(Qt::NoPen);
        // The radius lies between 20 and 519 pixels for a width of 4000, and centres may fall near
        // an edge, so some circles are cut off.
        const int r = int(random.bounded(quint32(w / 8))) + 20;
        painter.drawEllipse(
            QPoint(int(random.bounded(quint32(w))), int(random.bounded(quint32(h)))), r, r);
    }
    return image;
}

void makePool()
{
    QDir().mkpath(poolDir());
    for (int i = 0; i < kPoolSize; ++i) {
        // QFileInfo reports size 0 for a missing file, so this one test covers both a missing and
        // an empty picture. Pictures from an earlier run are reused.
        if (QFileInfo(poolFile(i)).size() > 0)
            continue;
        if (i == 0)
            std::fprintf(stderr, "making %d 12-megapixel JPEGs in %s...\n", kPoolSize,
                         qPrintable(poolDir()));
        QImageWriter writer(poolFile(i), "jpeg");
        writer.setQuality(90);
        // Seeds run from 1 to 40, one for each file, so the pool does not hold the same picture
        // twice.
        writer.write(syntheticPhoto(quint32(i + 1)));
    }
}

CRecordTable records(int count)
{
    CRecordTable t;
    for (int i = 0; i < count; ++i) {
        std::array<QString, kFieldCount> f;
        f[0] = u"photo%1.jpg"_s.arg(i);
        f[1] = u"Поле %1"_s.arg(i % 97);
        f[2] = u"%1"_s.arg(i);
        // Record i points to picture i % 40, so record 41 shares photo01.jpg with record 1.
        // Thousands of records can thus name real files without thousands of JPEGs on disk.
        f[12] = poolFile(i % kPoolSize);
        t.appendFields(f);
    }
    return t;
}

QPageLayout a4()
{
    // Both the preview and the page alone take their layout from here; their ratio means something
    // only while the two draw the same paper without margins.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

qint64 peakKiB()
{
    return test::processStatusKiB("VmHWM:");
}

// --- the child scenarios: each prints "<milliseconds> <peak KiB> <extra>"

int childPreview(int sheets)
{
    // The sheet and its records are built before the timer starts, so the time covers the preview
    // window alone. The memory peak still includes the records, which is why childSetAlone exists.
    const auto sheet = std::make_shared<const ContactSheet>(SetSettings::builtinDefaults(),
                                                            records(sheets * kPerSheet), false);
    QElapsedTimer timer;
    timer.start();
    CSheetPreview preview(sheet, a4());
    preview.resize(kPreviewWindow);
    bool shown = false;
    // The connection is made before show(), so the signal for page 1 can't be missed. Signals for
    // other pages leave the flag alone.
    QObject::connect(&preview, &CSheetPreview::pageShown, [&](int page) {
        if (page == 1)
            shown = true;
    });
    preview.show();
    while (!shown)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    preview.repaint(); // on screen, not only ready
    const qint64 ms = timer.elapsed();
    // The third number is the resolution the preview chose. BM_Preview stores it for the page
    // drawn alone.
    std::printf("%lld %lld %d\n", (long long)ms, (long long)peakKiB(), preview.pageDpi());
    return 0;
}

int childPageAlone(int sheets, int dpi)
{
    const ContactSheet sheet(SetSettings::builtinDefaults(), records(sheets * kPerSheet), false);
    QElapsedTimer timer;
    timer.start();
    // Draws page 1, the page the preview waits for, at the resolution passed on the command line.
    // As in childPreview, the records are ready before the timer starts.
    const QImage page = renderSheetPage(sheet, 1, a4(), dpi);
    const qint64 ms = timer.elapsed();
    std::printf("%lld %lld %d\n", (long long)ms, (long long)peakKiB(), page.width());
    return 0;
}

// The floor of the PDF: the same pictures decoded at the size the PDF asks for, with the
// same parallel decoding ahead, and nothing drawn. `parallel` 0 decodes them one by one.
int childDecodeFloor(int photos, bool parallel)
{
    const ContactSheet sheet(SetSettings::builtinDefaults(), records(photos), false);
    // The requests of all pages are gathered in page order before the timer starts. The
    // prefetching reader gets this same list and is then asked for pictures in the same order.
    QList<SheetPictureRequest> sequence;
    for (int p = 1; p <= sheet.pageCount(); ++p)
        sequence.append(sheet.pictureRequests(p, 1200 / 100.0));
    QElapsedTimer timer;
    timer.start();
    qint64 pixels = 0;
    if (parallel) {
        // The reader lives inside this block, so its destruction also falls within the measured
        // time.
        PrefetchingSheetPictures pictures(sequence);
        for (const SheetPictureRequest& r : sequence)
            pixels += pictures.take(r).image.width();
    } else {
        for (const SheetPictureRequest& r : sequence)
            pixels += decodeSheetPicture(r).image.width();
    }
    const qint64 ms = timer.elapsed();
    std::printf("%lld %lld %d\n", (long long)ms, (long long)peakKiB(), sequence.value(0).side);
    // A sum of zero means that no picture gave any pixels. The exit code 1 then makes the parent
    // drop the figures instead of reporting a very fast floor.
    return pixels > 0 ? 0 : 1;
}

// The records alone, nothing drawn: what a set of that size holds in any case.
int childSetAlone(int sheets)
{
    // Unlike in the preview and page scenarios, the timer starts before the records are made,
    // because making them is the work measured here.
    QElapsedTimer timer;
    timer.start();
    const ContactSheet sheet(SetSettings::builtinDefaults(), records(sheets * kPerSheet), false);
    std::printf("%lld %lld %d\n", (long long)timer.elapsed(), (long long)peakKiB(),
                sheet.pageCount());
    return 0;
}

// Declared ahead because runChild calls it, while its body stands further down beside the code
// that writes its file.
int childLoadedSet(int sheets);

int runChild(const QStringList& args)
{
    // value() gives an empty string for a missing argument, so a missing scenario name falls
    // through to exit code 2 and a missing number becomes 0.
    const QString what = args.value(0);
    if (what == u"set")
        return childSetAlone(args.value(1).toInt());
    if (what == u"loaded")
        return childLoadedSet(args.value(1).toInt());
    if (what == u"preview")
        return childPreview(args.value(1).toInt());
    if (what == u"page")
        return childPageAlone(args.value(1).toInt(), args.value(2).toInt());
    if (what == u"floor")
        return childDecodeFloor(args.value(1).toInt(), args.value(2) == u"parallel");
    return 2;
}

// --- the parent: runs a child and reads its figures

struct Figures
{
    // Wall time in milliseconds: the child's own timer if it prints figures, otherwise the life of
    // the whole process.
    double ms = 0;
    double peakMiB = 0;
    // The meaning depends on the scenario: resolution for a preview, page count for a set, record
    // count for a loaded set, cell side for the decode floor and file size in bytes for the PDF.
    long long extra = 0;
    // Starts as false, so a default Figures, as returned when no pipe can be made, counts as a
    // failed run.
    bool ok = false;
};

// Path of this executable, set in main before the benchmarks run. execv does not search PATH, so
// it needs a full path here.
std::string g_self;

// Runs argv as a child process; the peak memory comes from the kernel's account of it.
Figures runProcess(const std::vector<std::string>& argv, bool figuresOnStdout)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // execv wants an array of pointers that ends in null. The pointers refer to strings owned
        // by argv, which stays alive until the process image is replaced.
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only if execv fails. _exit skips the exit handlers and the stdio buffers copied
        // from the parent, and 127 leaves ok false on the other side.
        _exit(127);
    }
    // The parent must close its copy of the write end. Otherwise read() would not see the end of
    // the stream after the child exits, and the loop below would hang.
    close(out[1]);
    std::string text;
    char buffer[256];
    // The output is drained before waiting. Waiting first could block both sides if the child
    // filled the pipe.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    // wait4 returns the resource usage of this one child with its status; getrusage would give a
    // figure over all children waited for.
    wait4(pid, &status, 0, &usage);
    Figures f;
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Linux counts ru_maxrss in KiB, so 204800 becomes 200 MiB.
    f.peakMiB = usage.ru_maxrss / 1024.0;
    f.ms = double(timer.elapsed());
    if (figuresOnStdout) {
        long long ms = 0, kib = 0, extra = 0;
        // With "812 204800 96" the result is 812 ms, 200 MiB and extra 96, replacing the outside
        // measurements. Fewer than three numbers make the run a failure. A child that prints its
        // figures but exits with an error stays failed too.
        if (std::sscanf(text.c_str(), "%lld %lld %lld", &ms, &kib, &extra) == 3) {
            f.ms = double(ms);
            f.peakMiB = kib / 1024.0;
            f.extra = extra;
        } else {
            f.ok = false;
        }
    }
    return f;
}

Figures child(const std::vector<std::string>& args)
{
    // The marker comes first because main looks for it at argv[1]; the scenario name and its
    // numbers follow.
    std::vector<std::string> argv{g_self, "--child"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, true);
}

// One run's peak swings by a few MiB with the decodes in flight when it is reached; the median of
// a few runs (time and peak taken separately) is the figure that repeats.
Figures medianChild(const std::vector<std::string>& args)
{
    constexpr int kRuns = 5;
    std::vector<Figures> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(child(args));
        if (!runs.back().ok)
            return runs.back();
    }
    const auto median = [&runs](auto member) {
        std::vector<double> values;
        for (const Figures& f : runs)
            values.push_back(f.*member);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    Figures f = runs.front();
    f.ms = median(&Figures::ms);
    f.peakMiB = median(&Figures::peakMiB);
    return f;
}

// Keys join the scenario and its size, such as "preview15" or "set1500". summary looks up the same
// strings, so a name changed in one place must change in the other.
std::map<std::string, Figures> g_figures;
// Each preview run overwrites this, and the page benchmarks read it afterwards.
int g_previewDpi = 0;

void report(benchmark::State& state, const std::string& name, const Figures& f)
{
    // A failed child leaves no entry in g_figures, so summary prints zeros for it.
    if (!f.ok) {
        state.SkipWithError("child failed");
        return;
    }
    // The library expects seconds, so 812 ms becomes 0.812. The value counts because the
    // benchmarks are registered with UseManualTime.
    state.SetIterationTime(f.ms / 1000.0);
    state.counters["peak_MiB"] = f.peakMiB;
    g_figures[name] = f;
}

void BM_Preview(benchmark::State& state)
{
    const int sheets = int(state.range(0));
    for (auto _ : state) {
        const Figures f = medianChild({"preview", std::to_string(sheets)});
        g_previewDpi = int(f.extra);
        report(state, "preview" + std::to_string(sheets), f);
    }
}

void BM_PageAlone(benchmark::State& state)
{
    const int sheets = int(state.range(0));
    for (auto _ : state)
        report(state, "page" + std::to_string(sheets),
               medianChild(
                   {"page", std::to_string(sheets), std::to_string(std::max(1, g_previewDpi))}));
}

void BM_SetAlone(benchmark::State& state)
{
    const int sheets = int(state.range(0));
    for (auto _ : state)
        report(state, "set" + std::to_string(sheets), medianChild({"set", std::to_string(sheets)}));
}

void BM_LoadedSet(benchmark::State& state)
{
    const int sheets = int(state.range(0));
    for (auto _ : state)
        report(state, "loaded" + std::to_string(sheets),
               medianChild({"loaded", std::to_string(sheets)}));
}

QString g_setFile;
QString g_pdfFile;

void BM_ToolPdf(benchmark::State& state)
{
    for (auto _ : state) {
        // The old PDF is removed first, so that the size read afterwards can't come from an
        // earlier run.
        QFile::remove(g_pdfFile);
        // The tool prints no figures for this parser, so time and memory are taken from outside
        // and include the start and end of the process.
        Figures f = runProcess(
            {LUMAREX_TOOL_PATH, "pdf", g_setFile.toStdString(), g_pdfFile.toStdString()}, false);
        f.extra = QFileInfo(g_pdfFile).size();
        report(state, "pdf", f);
        state.counters["pdf_MiB"] = f.extra / 1048576.0;
    }
}

void BM_DecodeFloor(benchmark::State& state)
{
    const bool parallel = state.range(0) != 0;
    for (auto _ : state)
        report(state, parallel ? "floor_parallel" : "floor_sequential",
               child({"floor", "1500", parallel ? "parallel" : "sequential"}));
}

// A set as the program saves it after adding pictures: names and paths all different, the
// date of the day they were added, a field with a few values repeated, the index keys.
QString loadedSetFile(int sheets)
{
    // The name carries the record count, not the sheet count: 15 sheets give added300.lmx.
    return poolDir() + u"/added%1.lmx"_s.arg(sheets * kPerSheet);
}

void writeAddedSet(int sheets)
{
    test::BasicDocumentFixture<test::NullUserInterface> fixture;
    CLumarexDoc& doc = *fixture.doc;
    test::setUpFinalSet(doc, [&](FinalSetChange& change) {
        for (int i = 0; i < sheets * kPerSheet; ++i) {
            std::array<QString, kFieldCount> f;
            f[0] = u"photo%1.jpg"_s.arg(i);
            f[1] = u"Поле %1"_s.arg(i % 97);
            f[2] = u"%1"_s.arg(i);
            f[11] = u"25.12.2026"_s;
            f[12] = poolDir() + u"/added/photo%1.jpg"_s.arg(i);
            change.set().appendFields(f);
        }
    });
    if (!doc.OnSaveDocument(loadedSetFile(sheets)))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(loadedSetFile(sheets)));
}

// That set read back from its file, as the program opens it; nothing drawn.
int childLoadedSet(int sheets)
{
    test::BasicDocumentFixture<test::NullUserInterface> fixture;
    QElapsedTimer timer;
    timer.start();
    // The fixture is built before the timer starts, so the time is that of opening the file. A
    // failed open ends in exit code 1, which the parent reports as a failed child.
    if (!fixture.doc->OnOpenDocument(loadedSetFile(sheets)))
        return 1;
    std::printf("%lld %lld %lld\n", (long long)timer.elapsed(), (long long)peakKiB(),
                (long long)fixture.doc->finalSet().recordCount());
    return 0;
}

void writeSetFile()
{
    test::BasicDocumentFixture<test::NullUserInterface> fixture;
    CLumarexDoc& doc = *fixture.doc;
    test::setUpFinalSet(doc, [](FinalSetChange& change) { change.set() = records(1500); });
    g_setFile = poolDir() + u"/photos1500.lmx"_s;
    g_pdfFile = poolDir() + u"/photos1500.pdf"_s;
    if (!doc.OnSaveDocument(g_setFile))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(g_setFile));
}

void summary()
{
    const auto get = [](const char* name) {
        return g_figures.count(name) ? g_figures[name] : Figures{};
    };
    std::printf("\nPrint preview, time to the first page shown (window %dx%d, %d dpi; medians of 5 "
                "runs):\n",
                kPreviewWindow.width(), kPreviewWindow.height(), g_previewDpi);
    for (const char* n : {"15", "1500"}) {
        const Figures p = get((std::string("preview") + n).c_str());
        const Figures a = get((std::string("page") + n).c_str());
        std::printf("  %4s sheets: %6.0f ms, peak %6.1f MiB | that page alone %6.0f ms, peak %6.1f "
                    "MiB | ratio %.2f (goal <= 1.5)\n",
                    n, p.ms, p.peakMiB, a.ms, a.peakMiB, a.ms > 0 ? p.ms / a.ms : 0.0);
    }
    const Figures big = get("preview1500"), small = get("preview15");
    std::printf("  peak memory 1500 sheets / 15 sheets: %.2f (goal <= 1.2)\n",
                small.peakMiB > 0 ? big.peakMiB / small.peakMiB : 0.0);
    const Figures set15 = get("set15"), set1500 = get("set1500");
    std::printf("  the records alone, nothing drawn: 15 sheets %.1f MiB, 1500 sheets %.1f MiB; "
                "the preview's own share: %.1f MiB and %.1f MiB\n",
                set15.peakMiB, set1500.peakMiB, small.peakMiB - set15.peakMiB,
                big.peakMiB - set1500.peakMiB);
    const Figures loaded15 = get("loaded15"), loaded1500 = get("loaded1500");
    std::printf("  a set as saved after adding (names and paths all different, one date), read "
                "from its file: 15 sheets %.1f MiB, 1500 sheets %.1f MiB (%.0f ms)\n",
                loaded15.peakMiB, loaded1500.peakMiB, loaded1500.ms);
    const Figures pdf = get("pdf"), floor = get("floor_parallel"), seq = get("floor_sequential");
    std::printf(
        "\nlumarex-tool pdf of 1500 photos (75 sheets): %.0f ms, peak %.1f MiB, PDF %.1f MiB\n",
        pdf.ms, pdf.peakMiB, pdf.extra / 1048576.0);
    std::printf(
        "  floor, the same decodes at the cell's size (%lld px) in parallel: %.0f ms, peak %.1f "
        "MiB | ratio %.2f (goal <= 1.5)\n",
        floor.extra, floor.ms, floor.peakMiB, floor.ms > 0 ? pdf.ms / floor.ms : 0.0);
    std::printf("  the same decodes one by one: %.0f ms, peak %.1f MiB\n", seq.ms, seq.peakMiB);
}

} // namespace

int main(int argc, char** argv)
{
    // The child role is chosen before anything else, so a child neither makes pictures nor hands
    // its arguments to the benchmark library.
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        // Qt picks its platform plugin while the application object is constructed, so the
        // variable must be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        // Skips the program path and the --child marker.
        return runChild(QCoreApplication::arguments().mid(2));
    }
    g_self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString();
    {
        // Qt is shown the program name alone, which leaves the benchmark flags in argv for
        // benchmark::Initialize below.
        int fakeArgc = 1;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(fakeArgc, argv);
        // Goes first because it creates the folder into which the set files are written. The block
        // ends before the benchmarks run, so the application object is gone by the time children
        // are forked.
        makePool();
        writeSetFile();
        writeAddedSet(15);
        writeAddedSet(1500);
    }
    // Order matters: the page alone is drawn at the dpi its preview used.
    benchmark::RegisterBenchmark("preview_first_page/sheets", BM_Preview)
        ->Arg(15)
        ->Arg(1500)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("page_alone/sheets", BM_PageAlone)
        ->Arg(15)
        ->Arg(1500)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("set_alone/sheets", BM_SetAlone)
        ->Arg(15)
        ->Arg(1500)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("set_loaded/sheets", BM_LoadedSet)
        ->Arg(15)
        ->Arg(1500)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("tool_pdf/photos1500", BM_ToolPdf)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("decode_floor/parallel", BM_DecodeFloor)
        ->Arg(1)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must follow the benchmarks, since they fill g_figures.
    summary();
    return 0;
}
