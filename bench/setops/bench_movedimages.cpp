// Finding moved pictures: 30000 records whose files are gone, searched for in a tree of
// 100000 files, against walking that tree alone.
#include "document/CLumarexDoc.h"
#include "platform/FileTreeWalk.h"
#include "setops/MovedImages.h"
#include "support/DocumentFixture.h"
#include "support/NullUserInterface.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

constexpr int kFiles = 100000;
constexpr int kRecords = 30000;
constexpr int kPerFolder = 100;

struct Tree : test::BasicDocumentFixture<test::NullUserInterface>
{
    QTemporaryDir dir;
    Tree()
    {
        for (int i = 0; i < kFiles; ++i) {
            const QString folder =
                dir.filePath(u"y%1/m%2"_s.arg(i / (kPerFolder * 10)).arg(i / kPerFolder % 10));
            if (i % kPerFolder == 0)
                QDir().mkpath(folder);
            QFile file(folder + u"/IMG_%1.JPG"_s.arg(i, 6, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
        }
        // Every third file was catalogued under a folder that no longer exists.
        test::setUpFinalSet(*doc, [&](FinalSetChange& change) {
            for (int r = 0; r < kRecords; ++r) {
                std::array<QString, kFieldCount> f;
                f[FieldName] = u"img_%1.jpg"_s.arg(r * 3, 6, 10, QLatin1Char('0'));
                f[FieldImageFile] = u"/media/old-disk/photos/"_s + f[FieldName];
                change.set().appendFields(f);
            }
        });
    }
};

Tree& tree()
{
    static Tree t;
    return t;
}

void BM_FindMovedImages(benchmark::State& state)
{
    Tree& t = tree();
    for (auto _ : state) {
        const MovedImageSearch s = findMovedImages(*t.doc, t.dir.path());
        if (s.found.size() != kRecords)
            state.SkipWithError("not every record was found");
        benchmark::DoNotOptimize(s.found.size());
    }
}
BENCHMARK(BM_FindMovedImages)->Unit(benchmark::kMillisecond);

// Stages of the search, to see where its time goes.
void BM_Stage_Construct(benchmark::State& state)
{
    Tree& t = tree();
    for (auto _ : state) {
        MovedImageFinder finder(*t.doc);
        benchmark::DoNotOptimize(finder.missing().size());
    }
}
BENCHMARK(BM_Stage_Construct)->Unit(benchmark::kMillisecond);
void BM_Stage_Walk(benchmark::State& state)
{
    Tree& t = tree();
    MovedImageFinder finder(*t.doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(finder.walk(t.dir.path()));
}
BENCHMARK(BM_Stage_Walk)->Unit(benchmark::kMillisecond);
void BM_Stage_Result(benchmark::State& state)
{
    Tree& t = tree();
    MovedImageFinder finder(*t.doc);
    finder.walk(t.dir.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(finder.result().found.size());
}
BENCHMARK(BM_Stage_Result)->Unit(benchmark::kMillisecond);

// The part before the walk: which records miss their file.
void BM_MissingImages(benchmark::State& state)
{
    Tree& t = tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(missingImages(*t.doc).size());
}
BENCHMARK(BM_MissingImages)->Unit(benchmark::kMillisecond);

// Baseline: the same walk, counting the files.
void BM_ListTree(benchmark::State& state)
{
    const QString root = tree().dir.path();
    for (auto _ : state) {
        qsizetype n = 0;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ListTree)->Unit(benchmark::kMillisecond);

// The same tree listed by the program's own walk, which the search uses: the cost of listing
// the names at all.
void BM_ListTreeWalk(benchmark::State& state)
{
    const QString root = tree().dir.path();
    for (auto _ : state) {
        qsizetype n = 0;
        walkFileTree(root, [&n](const QByteArray&, QByteArrayView) {
            ++n;
            return true;
        });
        if (n != kFiles)
            state.SkipWithError("the walk missed files");
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ListTreeWalk)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
