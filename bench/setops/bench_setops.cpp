// The set operations on 30000 entries or records, each beside a baseline measured in the same
// run: the scan against listing + filtering + a case-insensitive sort of QStrings; Add all with
// the duplicate test against the same adding without it; the sorts against the documented
// one-by-one insertion; the filters against copying the set; the write-back under a filter
// against the documented linear search.
#include "document/CLumarexDoc.h"
#include "platform/Cp1251.h"
#include "platform/UserInterface.h"
#include "setops/Adding.h"
#include "setops/FieldReadings.h"
#include "setops/Filter.h"
#include "setops/FilterRequest.h"
#include "setops/PasteDataRequest.h"
#include "setops/Scan.h"
#include "setops/SortOrder.h"
#include "setops/WholeField.h"
#include "support/DocumentFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Times scanning, adding, sorting, filtering and filling on large sets, with a simpler or slower
// way of doing similar work beside them. One shared fixture owns the program environment, a folder
// of empty picture files and a user interface that answers dialogs from preset values. Benchmarks
// take fresh documents from it, and a filter benchmark must store its condition in that interface
// before calling the operation. Steps that restore the starting state are either kept out of the
// timing or, for the filters, are part of what is measured.
constexpr int kCount = 30000;

class BenchUi final : public IUserInterface
{
public:
    Answer ask(const QString&, Buttons, MessageIcon) override { return Answer::Yes; }
    bool runDialog(DialogRequest& request) override
    {
        // The request's dynamic type decides the answer: a filter request gets the stored
        // condition, a fill request gets field 4 and a fixed text, and other dialogs are declined.
        if (auto* filter = dynamic_cast<FilterRequest*>(&request)) {
            filter->condition = condition;
            return true;
        }
        if (auto* fill = dynamic_cast<PasteDataRequest*>(&request)) {
            fill->field = 4;
            fill->value = u"filled"_s;
            return true;
        }
        return false;
    }
    void requestRedraw(Redraw) override {}
    void setStatusText(const QString&) override {}
    void setWaitCursor(bool) override {}

    // Shared by the benchmarks through the one fixture, so each of them sets it anew before it
    // sets a filter.
    FilterCondition condition;
};

struct Fixture
{
    test::TestProgram program;
    BenchUi ui;
    // Must stay below program, because members are initialised in order of declaration and this
    // one calls program.path.
    QString pictures = program.path(u"pictures"_s);

    Fixture()
    {
        QDir().mkpath(pictures);
        QRandomGenerator random(1);
        const QString stems[] = {u"IMG_"_s, u"photo "_s, u"Снимок_"_s, u"dsc"_s, u"Отпуск-"_s};
        const QString exts[] = {u".jpg"_s, u".JPG"_s, u".png"_s, u".jpeg"_s, u".gif"_s};
        for (int i = 0; i < kCount; ++i) {
            // The running index makes each name unique even when stem and random number repeat, as
            // in "IMG_52_7.jpg". Without it two names could fall on one file and the folder would
            // hold fewer than 30000 pictures.
            const QString name = stems[random.bounded(5)] +
                                 QString::number(random.bounded(1000000)) + u'_' +
                                 QString::number(i) + exts[random.bounded(5)];
            // Opening for writing is enough to create an empty file.
            QFile(pictures + u'/' + name).open(QIODevice::WriteOnly);
        }
        // These 300 text files give the suffix test something to reject.
        for (int i = 0; i < 300; ++i)
            QFile(pictures + u"/notes%1.txt"_s.arg(i)).open(QIODevice::WriteOnly);
    }

    // Records whose field 4 holds texts, field 5 numbers and field 6 dates, a few of each not
    // reading as such.
    std::unique_ptr<CLumarexDoc> makeDocument(int records = kCount)
    {
        auto doc = program.newDocument(ui);
        QRandomGenerator random(2);
        test::setUpFinalSet(*doc, [&](FinalSetChange& change) {
            for (int r = 0; r < records; ++r) {
                std::array<QString, kFieldCount> f;
                f[0] = u"existing_%1.jpg"_s.arg(r);
                f[3] =
                    (r % 2 ? u"Снимок "_s : u"photo "_s) + QString::number(random.bounded(100000));
                f[4] = r % 50 == 0 ? u"n/a"_s
                                   : QString::number(random.bounded(2000.0) - 1000.0, 'f', 3);
                f[5] = r % 50 == 0 ? u"не дата"_s
                                   : QDate(1990, 1, 1)
                                         .addDays(random.bounded(12000))
                                         .toString(u"dd.MM.yyyy"_s);
                f[12] = u"/home/user/Pictures/"_s + f[0];
                change.set().appendFields(f);
            }
        });
        return doc;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// "text", "number" or "date": the kind a benchmark argument stands for.
std::string kindLabel(std::int64_t kind)
{
    // The kind is used as an index without a check, so it must be 0, 1 or 2. The DenseRange(0, 2)
    // registrations keep to that.
    static const char* const kNames[] = {"text", "number", "date"};
    return kNames[kind];
}

void BM_Scan(benchmark::State& state)
{
    Fixture& f = fixture();
    auto doc = f.program.newDocument(f.ui);
    for (auto _ : state) {
        scanChosenDirectory(*doc, f.pictures);
        benchmark::DoNotOptimize(doc->preliminarySet().recordCount());
    }
    // The baseline reports the same counter, so a difference in what the two accept shows up in
    // the output.
    state.counters["entries"] = double(doc->preliminarySet().recordCount());
}

void BM_ScanBaseline_ListFilterSort(benchmark::State& state)
{
    Fixture& f = fixture();
    // Four suffixes cover the five extensions in the folder, because the comparison ignores case
    // and ".jpg" also matches ".JPG".
    const QStringList suffixes{u".jpg"_s, u".png"_s, u".jpeg"_s, u".gif"_s};
    qsizetype count = 0;
    for (auto _ : state) {
        QStringList names;
        QDirIterator it(f.pictures, QDir::Files);
        while (it.hasNext()) {
            it.next();
            const QString name = it.fileName();
            for (const QString& s : suffixes)
                if (name.endsWith(s, Qt::CaseInsensitive)) {
                    names.append(name);
                    // A name is appended once, at its first matching suffix.
                    break;
                }
        }
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        count = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["entries"] = double(count);
}

// Add all 30000 preliminary entries into a set of 30000 records.
void BM_AddAll(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs an unfilled final set and a full preliminary one, so both are rebuilt
        // while the clock is stopped.
        auto doc = f.makeDocument();
        scanChosenDirectory(*doc, f.pictures);
        state.ResumeTiming();
        OnAddAll(*doc);
        benchmark::DoNotOptimize(doc->finalSet().recordCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// The same undo copy, records and re-index, without the duplicate test.
void BM_AddAllBaseline_NoDuplicateTest(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = f.makeDocument();
        scanChosenDirectory(*doc, f.pictures);
        state.ResumeTiming();
        {
            FinalSetChange change(*doc, u"добавление изображений"_s);
            const CRecordTable& entries = doc->preliminarySet();
            const QString today = f.program.clock.today().toString(u"dd.MM.yyyy"_s);
            for (qsizetype i = 0; i < entries.recordCount(); ++i) {
                std::array<QString, kFieldCount> fields = entries.fields(i);
                fields[FieldDateEntered] = today;
                change.set().appendFields(fields);
            }
        }
        benchmark::DoNotOptimize(doc->finalSet().recordCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

SortChoice sortChoice(int kind)
{
    SortChoice c;
    // The kind also selects the column that makeDocument filled for it: 0 takes texts from f[3], 1
    // numbers from f[4] and 2 dates from f[5]. Moving those columns means changing this sum and
    // the one in BM_FilterAndRemove.
    c.field = 3 + kind;
    c.kind = kind;
    return c;
}

void BM_Sort(benchmark::State& state)
{
    Fixture& f = fixture();
    auto doc = f.makeDocument();
    const CRecordTable original = doc->finalSet();
    const SortChoice choice = sortChoice(int(state.range(0)));
    CRecordTable set;
    for (auto _ : state) {
        state.PauseTiming();
        set.copyFrom(original);
        state.ResumeTiming();
        SortRecords(set, choice);
        benchmark::DoNotOptimize(set.recordCount());
    }
    state.SetLabel(kindLabel(state.range(0)));
}

// The documented sort: each record inserted before the first it precedes, readings recomputed
// at every comparison.
void BM_SortBaseline_Insertion(benchmark::State& state)
{
    Fixture& f = fixture();
    auto doc = f.makeDocument();
    const SortChoice choice = sortChoice(int(state.range(0)));
    const QStringList keys = doc->finalSet().column(choice.field);
    const DateReader dates;
    for (auto _ : state) {
        QList<qsizetype> built;
        built.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // Walks past entries of built until one is found that record i precedes; if there is
            // none, p ends at the size and the record goes last. For keys c, a, b in ascending
            // order, built grows as 0, then 1 0, then 1 2 0.
            qsizetype p = 0;
            while (p < built.size() &&
                   !SortPrecedes(choice, keys.at(i), keys.at(built.at(p)), dates))
                ++p;
            built.insert(p, i);
        }
        benchmark::DoNotOptimize(built.data());
    }
    state.SetLabel(kindLabel(state.range(0)));
}

// Set a filter (about half the records pass) and remove it again.
void BM_FilterAndRemove(benchmark::State& state)
{
    Fixture& f = fixture();
    auto doc = f.makeDocument();
    const int kind = int(state.range(0));
    FilterCondition c;
    c.field = 3 + kind;
    c.kind = kind;
    c.op = kind == 0 ? 0 : 2; // text contains; number / date greater
    c.value = kind == 0 ? u"Снимок"_s : kind == 1 ? u"0"_s : u"01.06.2006"_s;
    f.ui.condition = c;
    qsizetype shown = 0;
    for (auto _ : state) {
        OnSetFilter(*doc);
        shown = doc->finalSet().recordCount();
        OnRemoveFilter(*doc);
    }
    state.counters["shown"] = double(shown);
    state.SetLabel(kindLabel(kind));
}

// What any filter must do at least: copy the set aside, rebuild it, copy it back.
void BM_FilterBaseline_CopySet(benchmark::State& state)
{
    Fixture& f = fixture();
    auto doc = f.makeDocument();
    CRecordTable shown = doc->finalSet();
    CRecordTable full;
    for (auto _ : state) {
        full.copyFrom(shown);
        shown.clear();
        for (qsizetype i = 0; i < full.recordCount(); i += 2)
            shown.appendRecord(full, i);
        shown.copyFrom(full);
        full.clear();
    }
}

std::unique_ptr<CLumarexDoc> filteredDocument(Fixture& f)
{
    auto doc = f.makeDocument();
    FilterCondition all;
    all.kind = 0;
    all.op = 0; // contains "": every record is shown
    // The condition must be in place before OnSetFilter, which gets it through the dialog request.
    f.ui.condition = all;
    OnSetFilter(*doc);
    return doc;
}

// Fill a field of all 30000 shown records under a filter, with its write-back.
void BM_FillUnderFilter(benchmark::State& state)
{
    Fixture& f = fixture();
    auto doc = filteredDocument(f);
    for (auto _ : state) {
        // The field and value come from BenchUi, so passes after the first write the same text
        // again.
        FillField(*doc);
        benchmark::DoNotOptimize(doc->fullSet().recordCount());
    }
}

// The documented write-back: a linear search of the full set for every shown record.
void BM_FillBaseline_LinearWriteBack(benchmark::State& state)
{
    Fixture& f = fixture();
    auto doc = filteredDocument(f);
    CRecordTable shown = doc->finalSet();
    CRecordTable full = doc->fullSet();
    for (auto _ : state) {
        // The undo snapshots, as the command takes them.
        const CRecordTable undoShown = shown;
        const CRecordTable undoFull = full;
        const QStringList& fullKeys = full.column(kIndexKeyColumn);
        for (qsizetype i = 0; i < shown.recordCount(); ++i) {
            shown.setField(4, i, u"filled"_s);
            const QString& key = shown.indexKey(i);
            for (qsizetype j = 0; j < fullKeys.size(); ++j)
                if (fullKeys.at(j) == key) {
                    for (int c = 0; c < kFieldCount; ++c)
                        full.setField(c, j, shown.field(c, i));
                    break;
                }
        }
        benchmark::DoNotOptimize(full.recordCount());
    }
}

// One move in manual sort mode, as a held key repeats it: a change of its own with the undo
// point and the re-index. Its baseline: the same undo copy and move on a bare table.
void BM_ManualMove(benchmark::State& state)
{
    Fixture& f = fixture();
    auto doc = f.makeDocument();
    qsizetype current = kCount / 2;
    int offset = 1;
    for (auto _ : state) {
        current = MoveRecord(*doc, current, offset);
        offset = -offset;
    }
}

void BM_ManualMoveBaseline_BareTable(benchmark::State& state)
{
    Fixture& f = fixture();
    auto doc = f.makeDocument();
    CRecordTable set = doc->finalSet();
    CRecordTable undo;
    qsizetype current = kCount / 2;
    int offset = 1;
    for (auto _ : state) {
        undo.copyFrom(set);
        CRecordTable moved;
        moved.appendRecord(set, current);
        set.removeRecord(current);
        current += offset;
        set.insertRecord(moved, 0, current);
        offset = -offset;
    }
}

} // namespace

BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanBaseline_ListFilterSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAllBaseline_NoDuplicateTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBaseline_Insertion)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterAndRemove)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterBaseline_CopySet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillUnderFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBaseline_LinearWriteBack)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManualMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManualMoveBaseline_BareTable)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
