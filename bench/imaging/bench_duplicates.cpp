// Duplicate pictures among 30000 files (LMX_DUP_FILES), a tenth of them copies of others and
// a twentieth resized and recompressed copies: the exact search against reading every file
// once, and the near search against the reduced decode of every picture, all on every core.
// Figure and baseline run by turns, each once to warm up and then five times (LMX_DUP_RUNS),
// so that a change of the machine's load falls on both; the medians. The files are in the
// page cache for both (written just before, and read by the warm-up runs); with
// LMX_DUP_COLD=1 they are dropped from it before each run of either instead.
#include "imaging/ImageDecoder.h"
#include "imaging/SimilarPictures.h"
#include "platform/OwnDescriptorTable.h"
#include "platform/ParallelFor.h"
#include "setops/IdenticalFiles.h"
#include "support/SyntheticPhoto.h"
#include "tests/imaging/ExifFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

QStringList cachedFiles;

void dropFromCache()
{
    for (const QString& path : std::as_const(cachedFiles)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

struct Medians
{
    double figure = 0;
    double baseline = 0;
};

Medians medianMs(const std::function<void()>& figure, const std::function<void()>& baseline)
{
    const int runs = std::max(1, qEnvironmentVariableIntValue("LMX_DUP_RUNS") > 0
                                     ? qEnvironmentVariableIntValue("LMX_DUP_RUNS")
                                     : 5);
    const auto timed = [](const std::function<void()>& run) {
        QElapsedTimer timer;
        timer.start();
        run();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    figure();
    baseline();
    std::vector<double> f, b;
    for (int i = 0; i < runs; ++i) {
        dropFromCache();
        b.push_back(timed(baseline));
        dropFromCache();
        f.push_back(timed(figure));
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(f), median(b)};
}

// The plainest reading of a file whole: open, read to its end, close.
qint64 readWhole(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    static thread_local std::vector<char> buffer(1 << 20);
    qint64 total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
        total += got;
    ::close(fd);
    return total;
}

QByteArray loadNow()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll().left(14) : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int total = std::max(100, qEnvironmentVariableIntValue("LMX_DUP_FILES") > 0
                                        ? qEnvironmentVariableIntValue("LMX_DUP_FILES")
                                        : 30000);
    const int copies = total / 10;
    const int nearCopies = total / 20;
    const int originals = total - copies - nearCopies;
    QTemporaryDir dir;
    std::printf("%d files: %d pictures, %d copies, %d resized copies; %d cores, load %s\n", total,
                originals, copies, nearCopies, QThread::idealThreadCount(), loadNow().constData());
    std::fprintf(stderr, "making the pictures...\n");
    QStringList paths(total);
    std::vector<QByteArray> made(static_cast<size_t>(originals));
    parallelFor(originals, [&](qsizetype i) {
        const QImage photo = test::syntheticPhoto(480, 360, quint32(i + 1));
        made[size_t(i)] = test::encodeJpeg(photo, 85);
        paths[i] = dir.filePath(u"p%1.jpg"_s.arg(i));
        QFile file(paths[i]);
        file.open(QIODevice::WriteOnly);
        file.write(made[size_t(i)]);
    });
    parallelFor(copies + nearCopies, [&](qsizetype k) {
        const qsizetype source = (k * 7919) % originals;
        QByteArray bytes = made[size_t(source)];
        if (k >= copies) {
            const QImage photo = QImage::fromData(made[size_t(source)], "jpeg");
            bytes = test::encodeJpeg(
                photo.scaled(240, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation), 60);
        }
        const qsizetype at = originals + k;
        paths[at] = dir.filePath(u"c%1.jpg"_s.arg(k));
        QFile file(paths[at]);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    });
    made.clear();
    const bool cold = qEnvironmentVariableIntValue("LMX_DUP_COLD") == 1;
    if (cold)
        cachedFiles = paths;
    std::printf("page cache: %s for figure and baseline alike\n",
                cold ? "dropped before each run" : "warm");

    qsizetype exactGroups = 0, nearGroups = 0;
    std::atomic<qint64> bytes{0};
    const Medians exact =
        medianMs([&] { exactGroups = findIdenticalFiles(paths).size(); },
                 [&] {
                     parallelFor(paths.size(), [&](qsizetype i) {
                         QFile file(paths[i]);
                         if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                             bytes += file.readAll().size();
                     });
                 });
    std::printf("exact: %.0f ms, reading every file once %.0f ms: %.2fx (goal 1.3x); %lld "
                "groups; load %s\n",
                exact.figure, exact.baseline, exact.figure / exact.baseline, qlonglong(exactGroups),
                loadNow().constData());
    // The strictest reading: plain system calls, and each helper thread opening files in a
    // descriptor table of its own as the search does.
    const Medians strict =
        medianMs([&] { exactGroups = findIdenticalFiles(paths).size(); },
                 [&] {
                     parallelFor(
                         paths.size(), [&](qsizetype i) { bytes += readWhole(paths[i]); },
                         [] { return false; }, [] { useOwnDescriptorTable(); });
                 });
    std::printf("exact: %.0f ms, reading every file once as the search reads %.0f ms: %.2fx; "
                "load %s\n",
                strict.figure, strict.baseline, strict.figure / strict.baseline,
                loadNow().constData());

    const Medians near = medianMs(
        [&] { nearGroups = findSimilarPictures(paths).size(); },
        [&] {
            parallelFor(paths.size(), [&](qsizetype i) { ImageDecoder::decodeFile(paths[i], 64); });
        });
    std::printf("near: %.0f ms, the reduced decode of every picture %.0f ms: %.2fx (goal 1.2x); "
                "%lld groups; load %s\n",
                near.figure, near.baseline, near.figure / near.baseline, qlonglong(nearGroups),
                loadNow().constData());
    return 0;
}
