// Duplicate pictures among 30000 files (LMX_DUP_FILES), a tenth of them copies of others and
// a twentieth resized and recompressed copies: the exact search against reading every file
// once, and the near search against the reduced decode of every picture, all on every core,
// each the median of three runs after one that warms the page cache.
#include "imaging/ImageDecoder.h"
#include "imaging/SimilarPictures.h"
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

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

double medianMs(const std::function<void()>& run)
{
    run();
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[1];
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

    qsizetype exactGroups = 0, nearGroups = 0;
    const double readAll = medianMs([&] {
        std::atomic<qint64> bytes{0};
        parallelFor(paths.size(), [&](qsizetype i) {
            QFile file(paths[i]);
            if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                bytes += file.readAll().size();
        });
    });
    const double exact = medianMs([&] { exactGroups = findIdenticalFiles(paths).size(); });
    std::printf("exact: %.0f ms, reading every file once %.0f ms: %.2fx (goal 1.3x); %lld "
                "groups; load %s\n",
                exact, readAll, exact / readAll, qlonglong(exactGroups), loadNow().constData());

    const double decodeAll = medianMs([&] {
        parallelFor(paths.size(), [&](qsizetype i) { ImageDecoder::decodeFile(paths[i], 64); });
    });
    const double near = medianMs([&] { nearGroups = findSimilarPictures(paths).size(); });
    std::printf("near: %.0f ms, the reduced decode of every picture %.0f ms: %.2fx (goal 1.2x); "
                "%lld groups; load %s\n",
                near, decodeAll, near / decodeAll, qlonglong(nearGroups), loadNow().constData());
    return 0;
}
