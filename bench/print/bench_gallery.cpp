// A web gallery of 3000 photographs of 12 megapixels (LMX_GALLERY_PICTURES) against decoding
// the same pictures at the same size on every core, in the same run, and a second run over the
// same folder, which finds every picture made; the median ratio of LMX_GALLERY_ROUNDS rounds (3).
// The photographs are a few dozen distinct ones under many names (hard links), so that the files
// stay in the page cache as a set's pictures would on a second look, without gigabytes of sources.
#include "imaging/ImageDecoder.h"
#include "platform/ParallelFor.h"
#include "printing/GalleryContent.h"
#include "printing/GalleryWriter.h"
#include "support/SyntheticPhoto.h"
#include "tests/imaging/ExifFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

QByteArray loadNow()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll().left(14) : QByteArray();
}

double msOf(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int total = std::max(10, qEnvironmentVariableIntValue("LMX_GALLERY_PICTURES") > 0
                                       ? qEnvironmentVariableIntValue("LMX_GALLERY_PICTURES")
                                       : 3000);
    const int distinct = std::min(total, 48);
    const GalleryOptions options; // 2048 pixels a side, JPEG
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"pics"_s);
    std::printf("%d photographs of 4000 x 3000 (%d distinct), pictures of %d a side; %d cores, "
                "load %s\n",
                total, distinct, options.longestSide, QThread::idealThreadCount(),
                loadNow().constData());
    std::fprintf(stderr, "making the photographs...\n");
    QStringList paths(total);
    parallelFor(distinct, [&](qsizetype i) {
        paths[i] = dir.filePath(u"pics/p%1.jpg"_s.arg(i));
        QFile file(paths[i]);
        file.open(QIODevice::WriteOnly);
        file.write(test::encodeJpeg(test::syntheticPhoto(4000, 3000, quint32(i + 1)), 90));
    });
    for (int i = distinct; i < total; ++i) {
        paths[i] = dir.filePath(u"pics/p%1.jpg"_s.arg(i));
        ::link(QFile::encodeName(paths[i % distinct]).constData(),
               QFile::encodeName(paths[i]).constData());
    }

    CRecordTable records;
    for (int i = 0; i < total; ++i) {
        std::array<QString, kFieldCount> f;
        f[FieldName] = u"p%1.jpg"_s.arg(i);
        f[1] = u"Снимок %1"_s.arg(i);
        f[FieldImageFile] = paths[i];
        records.appendFields(f);
    }
    const GalleryContent content =
        GalleryContent::of(SetSettings::builtinDefaults(), records, dir.filePath(u"set.lmx"_s));

    // Warms the page cache and the decoders.
    parallelFor(distinct, [&](qsizetype i) { ImageDecoder::decodeFile(paths[i], 2048); });
    const auto decodeEvery = [&] {
        parallelFor(total,
                    [&](qsizetype i) { ImageDecoder::decodeFile(paths[i], options.longestSide); });
    };
    // Rounds of the baseline and then a gallery into a new folder, each round's ratio of its own:
    // the machine's load changes less within a round than over the whole run.
    const int rounds = std::max(1, qEnvironmentVariableIntValue("LMX_GALLERY_ROUNDS") > 0
                                       ? qEnvironmentVariableIntValue("LMX_GALLERY_ROUNDS")
                                       : 3);
    std::vector<double> ratios;
    GalleryOutcome first, second;
    double again = 0;
    for (int round = 0; round < rounds; ++round) {
        const double decodeAll = msOf(decodeEvery);
        const QString out = dir.filePath(u"gallery%1"_s.arg(round));
        const double gallery = msOf([&] { first = writeGallery(content, options, out); });
        ratios.push_back(gallery / decodeAll);
        std::printf("round %d: gallery %.0f ms, decoding every picture at %d in parallel %.0f ms: "
                    "%.2fx; %lld made; load %s\n",
                    round + 1, gallery, options.longestSide, decodeAll, ratios.back(),
                    qlonglong(first.made), loadNow().constData());
        if (round + 1 == rounds) {
            again = msOf([&] { second = writeGallery(content, options, out); });
            std::printf("second run over the same folder: %.0f ms (%.3fx of the first); %lld "
                        "made, %lld kept\n",
                        again, again / gallery, qlonglong(second.made), qlonglong(second.kept));
        }
        QDir(out).removeRecursively();
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("gallery against decoding: %.2fx, the median of %d rounds (goal 1.3x)\n",
                ratios[ratios.size() / 2], rounds);
    return first.status == GalleryOutcome::Status::Done && second.made == 0 ? 0 : 1;
}
