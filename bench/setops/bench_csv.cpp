// CSV export and import of 30000 records, each beside a baseline measured in the same run:
// the export against writing its bytes through the same atomic writer (and through a plain
// QFile), the import against reading the same bytes (and reading and decoding them).
#include "document/CLumarexDoc.h"
#include "platform/AtomicFile.h"
#include "platform/UserInterface.h"
#include "setops/CsvExchange.h"
#include "setops/SetOpsSupport.h"
#include "support/DocumentFixture.h"

#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Times CSV export and import on one shared set of records, with plain reads and writes of the
// same prepared bytes as a scale. The fixture is built on first use: it fills a document, renders
// it to CSV bytes in memory and stores those bytes in a file. The write baselines take the bytes,
// while the import and the read baselines take the file. Each benchmark fetches the fixture before
// its loop, so this preparation is not timed.
constexpr int kCount = 30000;

// Answers yes to questions and declines dialogs, so no operation waits for a user, and the
// remaining calls cost almost nothing.
class BenchUi final : public IUserInterface
{
public:
    Answer ask(const QString&, Buttons, MessageIcon) override { return Answer::Yes; }
    bool runDialog(DialogRequest&) override { return false; }
    void requestRedraw(Redraw) override {}
    void setStatusText(const QString&) override {}
    void setWaitCursor(bool) override {}
};

struct Fixture : test::BasicDocumentFixture<BenchUi>
{
    QString csvPath = program.path(u"set.csv"_s);
    // The whole CSV text as written to csvPath, kept in memory so that the write baselines time
    // the writing and not the formatting.
    QByteArray bytes;

    Fixture()
    {
        QRandomGenerator random(30000);
        const QString words[] = {u"Москва"_s, u"лето, море"_s,           u"\"Зенит\""_s,
                                 u"Ivanov"_s, u"строка 1\r\nстрока 2"_s, u"2019"_s};
        test::setUpFinalSet(*doc, [&](FinalSetChange& change) {
            for (int i = 0; i < kCount; ++i) {
                std::array<QString, kFieldCount> f;
                f[FieldName] = u"IMG_%1.jpg"_s.arg(i);
                for (int c = FieldUser1; c <= FieldUser10; ++c)
                    f[size_t(c)] = words[random.bounded(6)] + u' ' + words[random.bounded(6)];
                f[FieldDateEntered] = u"15.03.2024"_s;
                f[FieldImageFile] = u"/home/user/Фото/2024/IMG_%1.jpg"_s.arg(i);
                change.set().appendFields(f);
            }
        });
        bytes =
            csv::write(setops_detail::fieldNames(*doc), doc->finalSet(), csv::Separator::Semicolon);
        if (!AtomicFile::writeWhole(csvPath, bytes))
            qFatal("cannot write the benchmark's file");
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_CsvExport(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.program.path(u"out.csv"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(exportToCsv(*f.doc, out, csv::Separator::Semicolon));
    state.counters["bytes"] = double(f.bytes.size());
}

// The export's bytes made in memory, without a file: what the encoding itself costs.
void BM_CsvExportBytesOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    const QStringList names = setops_detail::fieldNames(*f.doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(csv::write(names, f.doc->finalSet(), csv::Separator::Semicolon));
}

void BM_CsvExportBaseline_AtomicWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.program.path(u"out.csv"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(AtomicFile::writeWhole(out, f.bytes));
}

void BM_CsvExportBaseline_PlainWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.program.path(u"plain.csv"_s);
    for (auto _ : state) {
        QFile file(out);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        benchmark::DoNotOptimize(file.write(f.bytes));
    }
}

void BM_CsvImport(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass imports into a fresh document, so the expected count stays 30000. Creating the
        // document is kept out of the timing.
        auto doc = f.program.newDocument(f.ui);
        state.ResumeTiming();
        benchmark::DoNotOptimize(importFromCsv(*doc, f.csvPath));
        // Guards the figure: an import that dropped records would look faster than it is.
        if (doc->finalSet().recordCount() != kCount)
            state.SkipWithError("the import lost records");
        state.PauseTiming();
        // The document is destroyed while the clock is stopped, so freeing 30000 records is not
        // charged to the import.
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_CsvImportBaseline_Read(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QFile file(f.csvPath);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
}

// What any reader of a text file pays on top: the bytes decoded from UTF-8.
void BM_CsvImportBaseline_ReadDecode(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QFile file(f.csvPath);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(QString::fromUtf8(file.readAll()));
    }
}

} // namespace

BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExportBytesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExportBaseline_AtomicWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExportBaseline_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvImportBaseline_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvImportBaseline_ReadDecode)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
