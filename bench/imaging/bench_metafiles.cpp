// The cost of drawing a metafile in the lumarex-metafile helper process (what the program does)
// against drawing it in this process with the same code (what it did before), on the metafile
// fixtures, both measured in this run.
#include "MetafilePlayer.h"
#include "imaging/MetafileRenderer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Loads the metafile fixtures into memory, checks that both ways of drawing give equal pictures,
// then times each way over whole sets and prints the cost per file. g_sets is filled before the
// benchmarks are registered, and they look their set up by name. Collector catches the results as
// they are reported, and main reads them back through get for the closing table.
struct File
{
    QString name;
    ImageFormat format;
    QByteArray data;
};

std::map<std::string, std::vector<File>> g_sets; // "wmf", "emf"

void loadFixtures()
{
    const QString dir =
        qEnvironmentVariable("LUMAREX_FIXTURES",
                             QStringLiteral(LUMAREX_SOURCE_DIR "/../shared/fixtures")) +
        u"/images"_s;
    // A set gets its key only when a file of it has been read, so main can tell from the number of
    // keys whether both kinds were found. Files that cannot be opened are left out.
    for (const QString& name : QDir(dir).entryList({u"*.wmf"_s, u"*.emf"_s})) {
        QFile file(dir + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const bool wmf = name.endsWith(QLatin1String(".wmf"));
        g_sets[wmf ? "wmf" : "emf"].push_back(
            {name, wmf ? ImageFormat::Wmf : ImageFormat::Emf, file.readAll()});
    }
}

// Both formats are first turned into SVG and then drawn by the same function; only the converter
// differs.
QImage inProcess(const File& file)
{
    return metafile::drawSvg(file.format == ImageFormat::Wmf ? metafile::wmfToSvg(file.data)
                                                             : metafile::emfToSvg(file.data));
}

// Every file of the set per iteration.
void BM_InProcess(benchmark::State& state, const char* set)
{
    // at() throws for an unknown name, so main makes sure that both sets exist before it registers
    // anything.
    const auto& files = g_sets.at(set);
    for (auto _ : state)
        for (const File& file : files) {
            const QImage image = inProcess(file);
            if (image.isNull())
                state.SkipWithError("in-process drawing failed");
            benchmark::DoNotOptimize(image.constBits());
        }
    state.counters["files"] = double(files.size());
}

void BM_Helper(benchmark::State& state, const char* set)
{
    const auto& files = g_sets.at(set);
    const MetafileHelper helper = MetafileHelper::standard();
    for (auto _ : state)
        for (const File& file : files) {
            const QImage image = renderMetafile(file.format, file.data, helper).image;
            if (image.isNull())
                state.SkipWithError("the helper failed");
            benchmark::DoNotOptimize(image.constBits());
        }
    state.counters["files"] = double(files.size());
}

// Prints the usual console report and also keeps the time per file of each run that succeeded.
class Collector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> msPerFile;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto it = run.counters.find("files");
            // The adjusted time is for one iteration, in the benchmark's own unit, here
            // milliseconds. An iteration draws the whole set, so 12 ms over 3 files is stored as
            // 4. Runs marked by SkipWithError are left out.
            if (it != run.counters.end() && it->second.value > 0 && !run.error_occurred)
                msPerFile[run.benchmark_name()] = run.GetAdjustedRealTime() / it->second.value;
        }
        // Without this call nothing would be printed while the benchmarks run.
        ConsoleReporter::ReportRuns(runs);
    }
};

// Looks up by prefix because the library adds its settings, such as the iteration count, to the
// registered name. rfind with position 0 tests only the start of the name. The result is -1 when
// no run matches, for example after a failure or when a filter excluded it.
double get(const Collector& c, const std::string& prefix)
{
    for (const auto& [name, value] : c.msPerFile)
        if (name.rfind(prefix, 0) == 0)
            return value;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("LUMAREX_METAFILE_HELPER"))
        qputenv("LUMAREX_METAFILE_HELPER", LUMAREX_METAFILE_HELPER_PATH);
    loadFixtures();
    if (g_sets.size() != 2) {
        std::fprintf(stderr, "no metafile fixtures found (LUMAREX_FIXTURES)\n");
        return 1;
    }
    // The two ways must draw the same picture for the figures to compare anything.
    int differing = 0;
    for (const auto& [set, files] : g_sets)
        for (const File& file : files)
            if (inProcess(file) != renderMetafile(file.format, file.data).image) {
                std::fprintf(stderr, "%s: the pictures differ\n", qPrintable(file.name));
                ++differing;
            }

    for (const char* set : {"wmf", "emf"}) {
        benchmark::RegisterBenchmark((std::string("in_process/") + set).c_str(), BM_InProcess, set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(20);
        benchmark::RegisterBenchmark((std::string("helper/") + set).c_str(), BM_Helper, set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(20);
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nmilliseconds per metafile at its own size (%d of %d pictures identical)\n",
                int(g_sets["wmf"].size() + g_sets["emf"].size()) - differing,
                int(g_sets["wmf"].size() + g_sets["emf"].size()));
    std::printf("%-6s %11s %11s %11s\n", "set", "in process", "helper", "difference");
    for (const char* set : {"wmf", "emf"}) {
        const double in = get(collector, std::string("in_process/") + set + "/");
        const double out = get(collector, std::string("helper/") + set + "/");
        std::printf("%-6s %11.2f %11.2f %+11.2f\n", set, in, out, out - in);
    }
    return differing == 0 ? 0 : 1;
}
