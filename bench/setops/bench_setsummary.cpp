// The summary of the information dialogs over 30000 files (a status call per file, as the
// dialog asks for them) against the bare listing of the same directory with sizes.
#include "setops/SetSummary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

constexpr int kCount = 30000;

struct Files
{
    QTemporaryDir dir;
    QStringList paths;
    Files()
    {
        for (int i = 0; i < kCount; ++i) {
            const QString path = dir.filePath(u"p%1.jpg"_s.arg(i, 5, 10, QLatin1Char('0')));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
            paths.append(path);
        }
    }
};

Files& files()
{
    static Files f;
    return f;
}

void BM_Summary(benchmark::State& state)
{
    const QStringList& paths = files().paths;
    for (auto _ : state) {
        const SetSummary summary = summarizeFiles(paths);
        benchmark::DoNotOptimize(summary.totalBytes);
    }
}
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond);

// Baseline: one pass over the directory's entries with their sizes.
void BM_ListingWithSizes(benchmark::State& state)
{
    const QString dir = files().dir.path();
    for (auto _ : state) {
        quint64 total = 0;
        QDirIterator it(dir, QDir::Files);
        while (it.hasNext())
            total += quint64(it.nextFileInfo().size());
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ListingWithSizes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
