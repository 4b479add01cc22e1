// Thumbnails made ahead for whole folders of 12-megapixel pictures, each figure beside its floor
// measured in the same run:
//  - JPEGs without embedded thumbnails and PNGs, empty cache: time until prefetch reports done,
//    against decoding at the shared cache's size, scaling and writing a PNG of the same files
//    on as many threads (plainly, and through the shared cache's own writer);
//  - the first screen (5 visible thumbnails) of a new folder while the last folder is still
//    being made ahead, against the same with work ahead switched off;
//  - peak memory while making 3000 and 30000 JPEGs ahead, and 500 PNGs, TIFFs, JPEGs, BMPs,
//    GIFs, WebPs and HEICs (with a camera's 320-pixel thumbnail) with and without the bound on
//    the bytes decoded at once, each in a child process of its own (the pictures are hard links
//    to a few files under other names), and a table of them all at the end.
// Environment: LMX_AHEAD_JPEGS (default 300), LMX_AHEAD_PNGS (50), LMX_AHEAD_ROUNDS (1: the
// best of that many rounds of each folder figure and of each format's time bounded and not),
// LMX_AHEAD_MEMORY
// ("3000,30000"; "0" skips), LMX_AHEAD_PNG_MEMORY ("500", also the TIFFs and JPEGs),
// LMX_AHEAD_CASES (letters of "jpsmn": jpeg, png, screen, memory of JPEGs, memory of the
// formats bounded and not), LMX_AHEAD_FORMATS (those formats, "png,tiff,jpeg,bmp,gif,webp,heic,
// tiff-tiled,webp-lossless,jpeg-cmyk,heic-bare": tiles of 256 pixels, lossless WebP, Adobe's
// CMYK JPEG, HEIC without a thumbnail).
// Run it pinned (taskset -c 0,1) for the figures of a 2-core machine.
#include "imaging/FreedesktopThumbnails.h"
#include "imaging/ImageDecoder.h"
#include "imaging/ThumbnailCache.h"
#include "platform/Executor.h"
#include "support/AdobeCmykJpeg.h"
#include "support/EncodedHeic.h"
#include "support/LiteralGif.h"
#include "support/ProcessStatus.h"
#include "support/SyntheticPhoto.h"
#include "support/TiledTiff.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

#include <webp/encode.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

constexpr int kSide = 160; // the panes' thumbnails; the shared cache's "large" flavour
constexpr int kVisible = 5;

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}

using lmx::test::syntheticPhoto;

using lmx::test::encodeHeic;

QByteArray encodeLosslessWebp(const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessBGRA(argb.constBits(), argb.width(), argb.height(),
                                               int(argb.bytesPerLine()), &out);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    WebPFree(out);
    return bytes;
}

bool writePicture(const QString& path, const char* format, const QImage& picture)
{
    const QByteArray name(format);
    QByteArray own;
    if (name == "tiff-tiled")
        own = test::tiledTiff(picture, 256);
    else if (name == "webp-lossless")
        own = encodeLosslessWebp(picture);
    else if (name == "jpeg-cmyk")
        own = test::adobeCmykJpeg(picture);
    else if (name == "heic-bare")
        own = encodeHeic(picture, false);
    if (!own.isEmpty()) {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(own) == own.size() && file.commit();
    }
    if (name != "gif" && name != "heic") {
        QImageWriter writer(path, format);
        writer.setQuality(name == "png" ? 80 : 90);
        return writer.write(picture);
    }
    const QByteArray bytes = name == "gif" ? test::literalGif(picture) : encodeHeic(picture);
    QSaveFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size() && file.commit();
}

// A few distinct files, and `count` names for them (hard links, so every name is a picture
// of its own to the cache while the disk holds only the few).
QStringList makeFolder(const QString& dir, const char* format, const char* suffix, int distinct,
                       int count, quint32 seed)
{
    QDir().mkpath(dir + u"/pool"_s);
    QStringList pool;
    for (int i = 0; i < distinct; ++i) {
        const QString path = u"%1/pool/%2.%3"_s.arg(dir).arg(i).arg(QLatin1String(suffix));
        if (!QFile::exists(path) &&
            !writePicture(path, format, syntheticPhoto(4000, 3000, seed + quint32(i))))
            qFatal("cannot write %s", qPrintable(path));
        pool << path;
    }
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name =
            u"%1/IMG_%2.%3"_s.arg(dir).arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(suffix));
        if (!QFile::exists(name) && ::link(QFile::encodeName(pool[i % distinct]).constData(),
                                           QFile::encodeName(name).constData()) != 0)
            qFatal("cannot link %s", qPrintable(name));
        names << name;
    }
    return names;
}

qsizetype countFiles(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files).size();
}

// Ours: the cache's work ahead on `workers` threads, until it reports the list done.
double oursSeconds(const QStringList& paths, int workers, const QString& root)
{
    ThumbnailCache::Options options;
    options.workers = workers;
    options.freedesktopRoot = root;
    ThumbnailCache cache(options);
    QEventLoop loop;
    QObject::connect(&cache, &ThumbnailCache::prefetchProgress, &loop, [&](int done, int total) {
        if (total > 0 && done == total)
            loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    cache.prefetch(0, 1, paths, kSide, 0);
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qsizetype made = countFiles(root + u"/large"_s);
    if (made != paths.size())
        qFatal("made %lld thumbnails of %lld", qlonglong(made), qlonglong(paths.size()));
    return seconds;
}

// Floor: decode at the flavour's size (DCT-scaled for JPEG), scale, write a PNG, on as many
// threads. `sharedWriter` writes through the shared cache's writer (keys, atomic replace).
double floorSeconds(const QStringList& paths, int workers, const QString& root, bool sharedWriter)
{
    const QString flavour = FreedesktopThumbnails::flavourFor(kSide);
    const int flavourSide = FreedesktopThumbnails::flavourSide(flavour);
    const FreedesktopThumbnails shared(root);
    QDir().mkpath(root + u'/' + flavour);
    // The cache's background priority, so floor and ours get one share of a busy machine.
    Executor pool(workers, Executor::Priority::Background);
    std::atomic_int failed{0};
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : paths) {
        pool.run([&, path] {
            const ImageDecoder::Result r =
                ImageDecoder::decodeFile(path, flavourSide, ImageDecoder::kThumbnailBudgetBytes);
            bool ok = r.ok();
            if (ok && sharedWriter) {
                const QFileInfo info(path);
                ok = shared.store(flavour, info.absoluteFilePath(), info.lastModified(),
                                  info.size(), r.fullSize, r.image);
            } else if (ok) {
                ok = QImageWriter(shared.thumbnailPath(flavour, path), "png").write(r.image);
            }
            if (!ok)
                failed.fetch_add(1);
        });
    }
    pool.waitForDone();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (failed.load() != 0)
        qFatal("the floor failed on %d files", failed.load());
    return seconds;
}

void folderCase(const char* title, const QStringList& paths, const QString& work, int rounds)
{
    std::vector<int> workerCounts{2};
    if (ThumbnailCache::defaultWorkers() != 2)
        workerCounts.push_back(ThumbnailCache::defaultWorkers());
    std::printf("\n%s: %lld pictures of 4000x3000, thumbnails of %d (shared cache \"%s\"), best of "
                "%d rounds\n",
                title, qlonglong(paths.size()), kSide,
                qPrintable(FreedesktopThumbnails::flavourFor(kSide)), rounds);
    std::printf("%8s %10s %10s %12s %8s %8s %9s %6s\n", "workers", "ours s", "floor s",
                "floor+wr s", "/floor", "/fl+wr", "pics/s", "load");
    double oursTwo = 0, floorTwo = 0;
    int run = 0;
    for (int workers : workerCounts) {
        auto root = [&](const char* what) {
            const QString r = u"%1/%2-%3"_s.arg(work).arg(++run).arg(QLatin1String(what));
            QDir(r).removeRecursively();
            return r;
        };
        // Floor first, ours between the two floors, so that a drift of the machine shows; on a
        // busy machine the best of several rounds is the figure least disturbed by others.
        double floorPlain = 1e30, ours = 1e30, floorShared = 1e30;
        for (int round = 0; round < rounds; ++round) {
            floorPlain = std::min(floorPlain, floorSeconds(paths, workers, root("floor"), false));
            ours = std::min(ours, oursSeconds(paths, workers, root("ours")));
            floorShared = std::min(floorShared, floorSeconds(paths, workers, root("floorw"), true));
            QDir(work).removeRecursively();
            QDir().mkpath(work);
        }
        std::printf("%8d %10.2f %10.2f %12.2f %7.2fx %7.2fx %9.1f %6s\n", workers, ours, floorPlain,
                    floorShared, ours / floorPlain, ours / floorShared, double(paths.size()) / ours,
                    test::loadAverageNow().constData());
        std::fflush(stdout);
        if (workers == 2) {
            oursTwo = ours;
            floorTwo = floorPlain;
        } else {
            std::printf("speed-up from 2 to %d workers: ours %.2fx, floor %.2fx\n", workers,
                        oursTwo / ours, floorTwo / floorPlain);
        }
    }
    std::printf("goal: ours within 1.25x of the floor for every worker count\n");
}

// Milliseconds until the 5 visible thumbnails of `visible` are ready.
double firstScreenMs(ThumbnailCache& cache, const QStringList& visible)
{
    QEventLoop loop;
    int ready = 0;
    QSet<QString> wanted(visible.begin(), visible.end());
    const QMetaObject::Connection c = QObject::connect(
        &cache, &ThumbnailCache::thumbnailReady, &loop, [&](const QString& path, int) {
            if (wanted.remove(path) && ++ready == visible.size())
                loop.quit();
        });
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : visible)
        if (cache.request(path, kSide).state != ThumbnailCache::State::Pending)
            qFatal("%s was not pending", qPrintable(path));
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(c);
    return ms;
}

void screenCase(const QString& dir, const QString& work)
{
    const int kRounds = std::max(1, envInt("LMX_AHEAD_SCREEN_ROUNDS", 15));
    // Large enough that the last folder is still being made when the new one is chosen.
    const QStringList folder = makeFolder(dir, "jpeg", "jpg", 8, 3000, 1);
    std::printf("\nfirst screen: %d visible thumbnails of a new folder, median of %d rounds; "
                "\"on\": the last folder (%lld pictures) is being made ahead meanwhile\n",
                kVisible, kRounds, qlonglong(folder.size()));
    // Names no round has seen, so every visible thumbnail is decoded.
    int nextName = 0;
    auto freshScreen = [&] {
        QStringList names;
        for (int i = 0; i < kVisible; ++i) {
            const QString name = u"%1/screen_%2.jpg"_s.arg(dir).arg(nextName++);
            QFile::remove(name);
            if (::link(QFile::encodeName(folder[i % folder.size()]).constData(),
                       QFile::encodeName(name).constData()) != 0)
                qFatal("cannot link %s", qPrintable(name));
            names << name;
        }
        return names;
    };
    std::vector<double> on, off;
    quint64 listId = 1;
    for (int round = 0; round < kRounds; ++round) {
        for (bool ahead : {false, true}) {
            const QString root = u"%1/screen-%2-%3"_s.arg(work).arg(round).arg(ahead);
            ThumbnailCache::Options options;
            options.freedesktopRoot = root;
            ThumbnailCache cache(options);
            cache.setPrefetchEnabled(ahead);
            if (ahead) {
                // The last folder's work ahead runs on every background thread.
                cache.prefetch(0, listId++, folder, kSide, 0);
                QEventLoop settle;
                QTimer::singleShot(300, &settle, &QEventLoop::quit);
                settle.exec();
                if (cache.prefetchDone() >= cache.prefetchTotal())
                    qFatal("the folder was done before the new one was chosen: make it larger");
            }
            (ahead ? on : off).push_back(firstScreenMs(cache, freshScreen()));
            if (ahead && cache.prefetchDone() >= cache.prefetchTotal())
                qFatal("the last folder was done before the first screen: make it larger");
            cache.setPrefetchEnabled(false);
            cache.clear();
            cache.waitForIdle(60000);
        }
        QDir(work).removeRecursively();
        QDir().mkpath(work);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double mOn = median(on), mOff = median(off);
    std::printf("work ahead off %.1f ms, on %.1f ms: %.2fx (goal: within 1.1x), load %s\n", mOff,
                mOn, mOn / mOff, test::loadAverageNow().constData());
}

using lmx::test::processStatusKiB;

// The child of the memory case: everything of one folder made ahead, memory sampled meanwhile.
int memoryChild(const QString& dir, int count, const QString& root, const QString& suffix,
                qint64 aheadBudget)
{
    const qint64 before = processStatusKiB("VmRSS:");
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i)
        paths << u"%1/IMG_%2.%3"_s.arg(dir).arg(i, 5, 10, QLatin1Char('0')).arg(suffix);
    ThumbnailCache::Options options;
    options.freedesktopRoot = root;
    if (aheadBudget > 0)
        options.aheadDecodeBudgetBytes = aheadBudget;
    ThumbnailCache cache(options);
    qint64 peakSampled = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { peakSampled = std::max(peakSampled, processStatusKiB("VmRSS:")); });
    sampler.start(20);
    QEventLoop loop;
    QObject::connect(&cache, &ThumbnailCache::prefetchProgress, &loop, [&](int done, int total) {
        if (total > 0 && done == total)
            loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    cache.prefetch(0, 1, paths, kSide, 0);
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // The screen's requests afterwards are not held to the bound of the work ahead.
    const qint64 aheadPeak = processStatusKiB("VmHWM:");
    // Asking for a screen afterwards: served from the shared cache, kept in the memory budget.
    for (int i = 0; i < std::min(30, count); ++i)
        cache.request(paths[i], kSide);
    cache.waitForIdle(60000);
    const qint64 after = processStatusKiB("VmRSS:");
    // Before counting the files: listing 30000 names is itself tens of megabytes.
    const qint64 peak = processStatusKiB("VmHWM:");
    const qsizetype made = countFiles(root + u"/large"_s);
    std::printf("%d %lld %lld %lld %lld %.2f %lld %lld\n", count, peak, peakSampled, before, after,
                seconds, qlonglong(made), aheadPeak);
    return made == count ? 0 : 1;
}

struct FormatFigures
{
    const char* format;
    int count;
    double boundedSeconds, unboundedSeconds;
    qint64 boundedPeakKiB, unboundedPeakKiB;
};
std::vector<FormatFigures> g_figures;

// Unbounded: also each count with no bound on the bytes decoded at once, the way it was made
// before there was one.
void memoryCase(const QList<int>& counts, const QString& dir, const QString& work,
                const char* format, const char* suffix, bool unbounded, int rounds)
{
    const int largest = *std::max_element(counts.begin(), counts.end());
    // HEVC encoding takes seconds a picture.
    const int distinct = QByteArrayView(format).startsWith("heic") ? 4 : 12;
    makeFolder(dir, format, suffix, distinct, largest, 100);
    std::printf("\npeak memory while making a folder ahead (%d workers, child process each; "
                "%d distinct 4000x3000 %ss under many names; bounded and not in turn, %d rounds)\n",
                ThumbnailCache::defaultWorkers(), distinct, format, rounds);
    std::printf("%8s %10s %12s %12s %14s %12s %12s %9s %6s\n", "pictures", "in flight", "ahead HWM",
                "VmHWM MiB", "peak RSS MiB", "start MiB", "after MiB", "seconds", "load");
    qint64 firstPeak = 0;
    for (int count : counts) {
        // The best time of each, beside the highest peak: on a busy machine the best is the
        // figure least disturbed by others, and memory is not lowered by luck.
        double seconds[2] = {1e30, 1e30};
        qint64 aheadPeak[2] = {0, 0};
        qint64 peak = 0;
        for (int round = 0; round < rounds; ++round) {
            for (const bool bounded : {true, false}) {
                if (!bounded && !unbounded)
                    continue;
                const QString root = work + u"/memory-%1"_s.arg(count);
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(QCoreApplication::applicationFilePath(),
                            {u"--memory-child"_s, dir, QString::number(count), root,
                             QLatin1String(suffix), QString::number(bounded ? 0 : 1LL << 50)});
                child.waitForFinished(-1);
                const QByteArray out = child.readAllStandardOutput().trimmed();
                const QList<QByteArray> f = out.split(' ');
                if (child.exitCode() != 0 || f.size() != 8)
                    qFatal("the memory child for %d failed (exit %d): %s", count, child.exitCode(),
                           out.constData());
                const qint64 hwm = f[1].toLongLong();
                const qint64 aheadHwm = f[7].toLongLong();
                std::printf("%8d %10s %12.1f %12.1f %14.1f %12.1f %12.1f %9.1f %6s\n", count,
                            bounded ? "bounded" : "unbounded", double(aheadHwm) / 1024,
                            double(hwm) / 1024, f[2].toDouble() / 1024, f[3].toDouble() / 1024,
                            f[4].toDouble() / 1024, f[5].toDouble(),
                            test::loadAverageNow().constData());
                std::fflush(stdout);
                QDir(root).removeRecursively();
                seconds[bounded] = std::min(seconds[bounded], f[5].toDouble());
                aheadPeak[bounded] = std::max(aheadPeak[bounded], aheadHwm);
                if (bounded)
                    peak = std::max(peak, hwm);
            }
        }
        if (unbounded) {
            g_figures.push_back(
                {format, count, seconds[1], seconds[0], aheadPeak[1], aheadPeak[0]});
            std::printf("bounded against unbounded: %.2fx the throughput (goal: >= 0.9x), "
                        "bounded peak under 300 MiB: %s\n",
                        seconds[0] / seconds[1], aheadPeak[1] < 300 * 1024 ? "yes" : "NO");
        }
        if (firstPeak == 0)
            firstPeak = peak;
        else
            std::printf("%d against %d: %.2fx of the peak (goal: within 1.2x)\n", count,
                        counts.first(), double(peak) / double(firstPeak));
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 7 && args[1] == QLatin1String("--memory-child"))
        return memoryChild(args[2], args[3].toInt(), args[4], args[5], args[6].toLongLong());

    const QString cases = qEnvironmentVariable("LMX_AHEAD_CASES", u"jpsmn"_s);
    const int jpegs = envInt("LMX_AHEAD_JPEGS", 300);
    const int pngs = envInt("LMX_AHEAD_PNGS", 50);
    const int rounds = std::max(1, envInt("LMX_AHEAD_ROUNDS", 1));
    auto counts = [](const char* name, const QString& fallback) {
        QList<int> list;
        for (const QString& n : qEnvironmentVariable(name, fallback).split(u','))
            if (n.toInt() > 0)
                list << n.toInt();
        return list;
    };
    const QList<int> memoryCounts = counts("LMX_AHEAD_MEMORY", u"3000,30000"_s);
    const QList<int> pngMemoryCounts = counts("LMX_AHEAD_PNG_MEMORY", u"500"_s);

    QTemporaryDir dir;
    const QString work = dir.filePath(u"thumbnails"_s);
    QDir().mkpath(work);
    QFile loadavg(u"/proc/loadavg"_s);
    loadavg.open(QIODevice::ReadOnly);
    std::printf("%d cores usable, %d workers by default, load average %s",
                QThread::idealThreadCount(), ThumbnailCache::defaultWorkers(),
                loadavg.readAll().constData());
    std::fprintf(stderr, "making the pictures...\n");

    if (cases.contains(u'j'))
        folderCase("JPEG folder", makeFolder(dir.filePath(u"jpeg"_s), "jpeg", "jpg", 8, jpegs, 1),
                   work, rounds);
    if (cases.contains(u'p'))
        folderCase("PNG folder", makeFolder(dir.filePath(u"png"_s), "png", "png", 3, pngs, 50),
                   work, rounds);
    if (cases.contains(u's'))
        screenCase(dir.filePath(u"jpeg"_s), work);
    if (cases.contains(u'm') && !memoryCounts.isEmpty())
        memoryCase(memoryCounts, dir.filePath(u"memory"_s), work, "jpeg", "jpg", false, 1);
    if (cases.contains(u'n') && !pngMemoryCounts.isEmpty()) {
        const QStringList formats =
            qEnvironmentVariable(
                "LMX_AHEAD_FORMATS",
                u"png,tiff,jpeg,bmp,gif,webp,heic,tiff-tiled,webp-lossless,jpeg-cmyk,heic-bare"_s)
                .split(u',');
        struct Kind
        {
            const char* format;
            const char* suffix;
        };
        for (const Kind& k :
             {Kind{"png", "png"}, Kind{"tiff", "tif"}, Kind{"jpeg", "jpg"}, Kind{"bmp", "bmp"},
              Kind{"gif", "gif"}, Kind{"webp", "webp"}, Kind{"heic", "heic"},
              Kind{"tiff-tiled", "tif"}, Kind{"webp-lossless", "webp"}, Kind{"jpeg-cmyk", "jpg"},
              Kind{"heic-bare", "heic"}})
            if (formats.contains(QLatin1String(k.format)))
                memoryCase(pngMemoryCounts, dir.filePath(u"memory-"_s + QLatin1String(k.format)),
                           work, k.format, k.suffix, true, rounds);
        if (!g_figures.empty()) {
            std::printf("\nmaking a folder ahead, %d workers: the bound on the bytes decoded at "
                        "once against none, same run\n",
                        ThumbnailCache::defaultWorkers());
            std::printf("%-13s %9s %13s %14s %11s %15s %8s %11s\n", "format", "pictures",
                        "unbounded s", "unbounded MiB", "bounded s", "bounded MiB", "ratio",
                        "goal met");
            for (const FormatFigures& f : g_figures) {
                const double ratio = f.unboundedSeconds / f.boundedSeconds;
                std::printf("%-13s %9d %13.2f %14.1f %11.2f %15.1f %7.2fx %11s\n", f.format,
                            f.count, f.unboundedSeconds, double(f.unboundedPeakKiB) / 1024,
                            f.boundedSeconds, double(f.boundedPeakKiB) / 1024, ratio,
                            ratio >= 0.9 && f.boundedPeakKiB < 300 * 1024 ? "yes" : "NO");
            }
            std::printf("goal: bounded peak under 300 MiB at >= 0.9x the unbounded throughput\n");
        }
    }
    return 0;
}
