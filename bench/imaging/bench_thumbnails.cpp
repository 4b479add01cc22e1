// Thumbnails of 160 pixels: our path (the decoder alone and the cache's worker pool on 1 and 2
// workers) against full decoding plus scaling, libjpeg-turbo's own 1/8-scaled decode and
// vipsthumbnail, all on the same files made in a temporary directory at start.
#include "imaging/ImageDecoder.h"
#include "imaging/ThumbnailCache.h"
#include "support/SyntheticPhoto.h"
#include "tests/imaging/ExifFixture.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Longest side, in pixels, of the thumbnails that the decoder, the cache, the full decode and the
// vips run are asked for. The turbojpeg run uses it as the size its scaled output must still
// reach.
constexpr int kSide = 160;

// One group of files with the same content under different names. With `jpeg` false, registerAll
// leaves the turbojpeg run out, since that decoder reads only JPEG.
struct Set
{
    const char* name;
    QStringList files;
    bool jpeg = true;
};

// Points at the directory owned by main, which sets it before makeFiles; the files in it last
// until main returns.
QTemporaryDir* g_dir = nullptr;
// Filled by makeFiles before anything is registered and only read afterwards, so the references
// handed out by setOf stay valid for the whole run.
std::map<std::string, Set> g_sets;

// A photograph-like picture: smooth gradients, shapes and some grain, so the coders have
// realistic work to do.
using lmx::test::syntheticPhoto;

// Encodes in memory, so one slow encode of a large picture can serve many files on disk.
QByteArray encode(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// Writes the same bytes under `count` names, such as p24_0.jpg to p24_5.jpg, and adds each path to
// the set. Different names make each copy a picture of its own to code that tells files apart by
// path.
void writeCopies(Set& set, const QByteArray& bytes, const QString& stem, const char* suffix,
                 int count)
{
    for (int i = 0; i < count; ++i) {
        const QString path =
            g_dir->filePath(u"%1_%2.%3"_s.arg(stem).arg(i).arg(QLatin1String(suffix)));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        set.files << path;
    }
}

// The keys used here must match the names in registerAll and in the summary of main, because
// lookups go through at(), which throws on an unknown key.
void makeFiles()
{
    std::fprintf(stderr, "making the pictures...\n");
    const QImage photo24 = syntheticPhoto(6000, 4000, 1);
    const QByteArray jpeg24 = encode(photo24, "jpeg", 90);
    Set plain{"jpeg24mp", {}, true};
    writeCopies(plain, jpeg24, u"p24"_s, "jpg", 6);
    std::fprintf(stderr, "24-megapixel JPEG: %lld bytes\n", static_cast<long long>(jpeg24.size()));
    g_sets["jpeg24mp"] = plain;

    // A small JPEG of the same photograph to embed in the EXIF copies. The size keeps the shape of
    // 6000x4000: 4000 * 160 / 6000 is 106.7, rounded to 107.
    const QByteArray thumb = encode(
        photo24.scaled(160, 107, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "jpeg", 90);
    Set exif{"jpeg24mp_exif", {}, true};
    writeCopies(exif, test::withExif(jpeg24, thumb), u"e24"_s, "jpg", 6);
    g_sets["jpeg24mp_exif"] = exif;

    Set png{"png12mp", {}, false};
    writeCopies(png, encode(syntheticPhoto(4000, 3000, 2), "png", 80), u"p12"_s, "png", 4);
    g_sets["png12mp"] = png;

    Set vga{"jpeg640", {}, true};
    writeCopies(vga, encode(syntheticPhoto(640, 480, 3), "jpeg", 90), u"v"_s, "jpg", 24);
    g_sets["jpeg640"] = vga;
}

const Set& setOf(const benchmark::State& state, const char* name)
{
    (void)state;
    return g_sets.at(name);
}

// Files handled per iteration; the summary divides the wall time per iteration by it.
void perFile(benchmark::State& state, qsizetype files)
{
    // A plain counter, without rate or averaging flags, so Collector gets back the number set
    // here.
    state.counters["files"] = double(files);
}

// Ours: the decoder alone, one file per iteration.
void BM_OurDecoder(benchmark::State& state, const char* set)
{
    const Set& s = setOf(state, set);
    qsizetype i = 0;
    for (auto _ : state) {
        // The index wraps, so the files are taken in turn: 12 iterations over 6 files decode each
        // of them twice.
        ImageDecoder::Result r = ImageDecoder::decodeFile(s.files[i++ % s.files.size()], kSide);
        if (!r.ok())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(r.image.constBits());
    }
    perFile(state, 1);
}

// Ours: the thumbnail cache with its workers, every file of the set per iteration.
void BM_OurCache(benchmark::State& state, const char* set)
{
    // One cache object serves all iterations, so starting it up stays outside the timed loop. The
    // freedesktop cache is off, which keeps thumbnails stored on disk out of the figures.
    const Set& s = setOf(state, set);
    ThumbnailCache::Options options;
    options.workers = int(state.range(0));
    options.useFreedesktopCache = false;
    ThumbnailCache cache(options);
    for (auto _ : state) {
        // Emptied inside the timed loop, so that a round does not get its answers from thumbnails
        // the round before left in memory.
        cache.clear();
        for (const QString& file : s.files)
            cache.request(file, kSide);
        // Requests are only queued above; without this wait the iteration would end before the
        // workers had done the decoding it is meant to time.
        cache.waitForIdle(600000);
    }
    perFile(state, s.files.size());
}

// Anchor: decode the whole picture, then scale it.
void BM_FullDecodeAndScale(benchmark::State& state, const char* set)
{
    const Set& s = setOf(state, set);
    // In megabytes, and static, so it holds for the rest of the process. A 6000x4000 picture at 4
    // bytes per pixel needs 96,000,000 bytes.
    QImageReader::setAllocationLimit(1024);
    qsizetype i = 0;
    for (auto _ : state) {
        QImage full(s.files[i++ % s.files.size()]);
        QImage small = full.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(small.constBits());
    }
    perFile(state, 1);
}

// Anchor: libjpeg-turbo's own decode at 1/8 (or the smallest factor still covering 160).
void BM_TurboJpegScaled(benchmark::State& state, const char* set)
{
    const Set& s = setOf(state, set);
    std::vector<QByteArray> data;
    for (const QString& f : s.files) {
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        data.push_back(file.readAll());
    }
    tjhandle handle = tjInitDecompress();
    std::vector<unsigned char> out;
    qsizetype i = 0;
    for (auto _ : state) {
        // Reading the file is part of the work, as in our path.
        QFile file(s.files[i % s.files.size()]);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        ++i;
        int w = 0, h = 0, subsamp = 0, colorspace = 0;
        tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.constData()),
                            (unsigned long)bytes.size(), &w, &h, &subsamp, &colorspace);
        // Starts at the smallest output and halves the divisor while both sides would fall below
        // 160. 6000x4000 stays at 8, giving 750x500; 640x480 gives 80x60 at 8, so it moves to 4
        // and 160x120.
        int denom = 8;
        while (denom > 1 && (w / denom < kSide && h / denom < kSide))
            denom /= 2;
        // Rounded up, as libjpeg-turbo rounds its scaled sizes. A size rounded down could be too
        // small for this factor and make the library choose a smaller one.
        const int sw = (w + denom - 1) / denom, sh = (h + denom - 1) / denom;
        // Four bytes per pixel for BGRX. The pitch of 0 passed below means rows without padding,
        // so this is exactly the space the decoder fills.
        out.resize(size_t(sw) * sh * 4);
        if (tjDecompress2(handle, reinterpret_cast<const unsigned char*>(bytes.constData()),
                          (unsigned long)bytes.size(), out.data(), sw, 0, sh, TJPF_BGRX, 0) != 0)
            state.SkipWithError(tjGetErrorStr2(handle));
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(handle);
    perFile(state, 1);
}

// Anchor: vipsthumbnail as a child process on every file of the set.
void BM_VipsThumbnail(benchmark::State& state, const char* set)
{
    const Set& s = setOf(state, set);
    const QString vips = QStandardPaths::findExecutable(u"vipsthumbnail"_s);
    if (vips.isEmpty()) {
        state.SkipWithError("vipsthumbnail not installed");
        return;
    }
    // vipsthumbnail itself replaces %s with the base name of each input, so every file gets its
    // own output, overwritten by the next iteration.
    const QString outPattern = g_dir->filePath(u"vips_%s.jpg"_s);
    for (auto _ : state) {
        // One process handles the whole set, so its start-up cost is shared among the files when
        // the time is divided.
        QProcess process;
        process.start(vips,
                      QStringList{u"-s"_s, QString::number(kSide), u"-o"_s, outPattern} + s.files);
        process.waitForFinished(600000);
        if (process.exitCode() != 0)
            state.SkipWithError("vipsthumbnail failed");
    }
    perFile(state, s.files.size());
}

// Keeps every run's milliseconds per file for the summary.
class Collector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> msPerFile;
    // Runs that failed or carry no file count get no entry, and get() then answers -1 for them.
    // The times are in milliseconds because every benchmark is registered with that unit. A name
    // reported more than once keeps its last figure.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto it = run.counters.find("files");
            if (it != run.counters.end() && it->second.value > 0 && !run.error_occurred)
                msPerFile[run.benchmark_name()] = run.GetAdjustedRealTime() / it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void registerAll()
{
    // The set names are string literals, so the pointers handed to the benchmarks are still valid
    // when these run later. Wall time is used throughout, because the CPU time of the main thread
    // would miss the cache's workers and the vips child process.
    for (const char* set : {"jpeg24mp", "jpeg24mp_exif", "png12mp", "jpeg640"}) {
        const bool jpeg = g_sets.at(set).jpeg;
        // Small pictures decode quickly, so they get ten times the iterations: 120 decoder runs
        // for jpeg640 against 12 for the others.
        const int heavy = std::string(set) == "jpeg640" ? 60 : 6;
        benchmark::RegisterBenchmark((std::string("ours_decoder/") + set).c_str(), BM_OurDecoder,
                                     set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(heavy * 2);
        benchmark::RegisterBenchmark((std::string("ours_cache/") + set).c_str(), BM_OurCache, set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Arg(1)
            ->Arg(2)
            ->Iterations(3)
            ->ArgName("workers");
        benchmark::RegisterBenchmark((std::string("full_decode_scale/") + set).c_str(),
                                     BM_FullDecodeAndScale, set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(heavy);
        if (jpeg)
            benchmark::RegisterBenchmark((std::string("turbojpeg_scaled/") + set).c_str(),
                                         BM_TurboJpegScaled, set)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(heavy * 2);
        benchmark::RegisterBenchmark((std::string("vipsthumbnail/") + set).c_str(),
                                     BM_VipsThumbnail, set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
}

// The first run whose name starts with `prefix`; -1 when there is none.
double get(const Collector& c, const std::string& prefix)
{
    // rfind with position 0 can only match at the start of the name, which makes it a prefix test.
    for (const auto& [name, value] : c.msPerFile)
        if (name.rfind(prefix, 0) == 0)
            return value;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object exists, since the platform plugin is chosen in its
    // constructor. Offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // The files come first: registerAll looks up each set to see whether it is JPEG.
    makeFiles();
    registerAll();
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nmilliseconds per file for a %d-pixel thumbnail (anchors measured in this run)\n",
                kSide);
    std::printf("%-15s %9s %9s %9s %10s %10s %10s\n", "set", "decoder", "1 worker", "2 workers",
                "full+scale", "turbo 1/8", "vips");
    for (const char* set : {"jpeg24mp", "jpeg24mp_exif", "png12mp", "jpeg640"}) {
        const std::string s = set;
        // The slash at the end matters: without it "jpeg24mp" would also match the runs of
        // "jpeg24mp_exif". Full names go on after it, as in
        // ours_decoder/jpeg24mp/iterations:12/real_time.
        const double ours = get(collector, "ours_decoder/" + s + "/");
        const double one = get(collector, "ours_cache/" + s + "/workers:1/");
        const double two = get(collector, "ours_cache/" + s + "/workers:2/");
        const double full = get(collector, "full_decode_scale/" + s + "/");
        const double turbo = get(collector, "turbojpeg_scaled/" + s + "/");
        const double vips = get(collector, "vipsthumbnail/" + s + "/");
        std::printf("%-15s %9.2f %9.2f %9.2f %10.2f %10.2f %10.2f\n", set, ours, one, two, full,
                    turbo, vips);
        // PNG sets have no turbojpeg run, so `turbo` is -1 there and the line without that ratio
        // is printed.
        if (turbo > 0)
            std::printf("%-15s ours/turbo %.2fx (goal <= 1.3), full/ours %.1fx (goal >= 5), "
                        "vips/ours %.2fx (goal > 1)\n",
                        "", ours / turbo, full / ours, vips / ours);
        else
            std::printf("%-15s full/ours %.1fx, vips/ours %.2fx\n", "", full / ours, vips / ours);
    }
    return 0;
}
