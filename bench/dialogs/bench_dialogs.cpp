// Edit all on 30000 records: the time from the command until the dialog is shown, and from
// its OK until the document holds the records again (also under a filter, where every record
// goes back into the full set through its index key), against copying the set record by
// record, as the dialog's copy is described, in the same run. The dialog is sized as the
// program's runner sizes it; one variant has a first field longer than the last record's, so
// that the list gives up uniform line sizes for it.
#include "dialogs/CEditAll.h"
#include "dialogs/DialogFit.h"
#include "document/CLumarexDoc.h"
#include "document/EditAllRequest.h"
#include "document/EditingCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "support/DocumentFixture.h"
#include "support/NullUserInterface.h"

#include <benchmark/benchmark.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRecords = 30000;

void fill(CRecordTable& set, bool oneLongName = false)
{
    for (int i = 0; i < kRecords; ++i) {
        std::array<QString, kFieldCount> f;
        f[0] = u"IMG_%1.JPG"_s.arg(i, 5, 10, QLatin1Char('0'));
        if (oneLongName && i == kRecords / 3)
            f[0] = u"IMG_20240517_183012_HDR_Панорама_залива_вечером.JPG"_s;
        for (int c = 1; c <= 10; ++c)
            f[c] = u"value %1 of record %2"_s.arg(c).arg(i);
        f[11] = u"25.12.2026"_s;
        f[12] = u"/home/user/Pictures/2026/IMG_%1.JPG"_s.arg(i, 5, 10, QLatin1Char('0'));
        set.appendFields(f);
    }
}

// Opens the real dialog, edits one field and presses OK, noting the moments in between.
class TimingUserInterface : public test::NullUserInterface
{
public:
    QElapsedTimer clock;
    qint64 shownAt = 0;
    qint64 okAt = 0;

    bool runDialog(DialogRequest& r) override
    {
        auto& request = static_cast<EditAllRequest&>(r);
        CEditAll dialog(request);
        fitToTitleAndContent(dialog);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return false;
        dialog.repaint();
        shownAt = clock.nsecsElapsed();
        QListView* list = dialog.list();
        list->setCurrentIndex(list->model()->index(kRecords / 2, 0));
        auto* box = dialog.findChild<QLineEdit*>(u"1002"_s);
        box->setFocus();
        QTest::keyClicks(box, u"x"_s);
        okAt = clock.nsecsElapsed();
        dialog.findChild<QPushButton*>(u"1051"_s)->click();
        dialog.store(request);
        return dialog.result() == QDialog::Accepted;
    }
};

struct Document : test::BasicDocumentFixture<TimingUserInterface>
{

    explicit Document(bool filtered, bool oneLongName = false)
    {
        test::setUpFinalSet(*doc, [&](FinalSetChange& change) { fill(change.set(), oneLongName); });
        // Every record shown under a filter: the write-back touches all of them.
        if (filtered)
            test::filterToAll(*doc);
    }
};

void editAll(benchmark::State& state, bool filtered, bool measureOpen, bool oneLongName = false)
{
    Document d(filtered, oneLongName);
    for (auto _ : state) {
        d.ui.clock.start();
        if (!OnEditAll(*d.doc)) {
            state.SkipWithError("the dialog did not end with OK");
            return;
        }
        const qint64 end = d.ui.clock.nsecsElapsed();
        const qint64 span = measureOpen ? d.ui.shownAt : end - d.ui.okAt;
        state.SetIterationTime(double(span) / 1e9);
    }
    state.counters["records"] = double(d.doc->finalSet().recordCount());
}

void BM_EditAllOpenUntilShown(benchmark::State& state)
{
    editAll(state, false, true);
}
BENCHMARK(BM_EditAllOpenUntilShown)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_EditAllOpenUntilShownOneLongName(benchmark::State& state)
{
    editAll(state, false, true, true);
}
BENCHMARK(BM_EditAllOpenUntilShownOneLongName)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_EditAllOkUntilWrittenBack(benchmark::State& state)
{
    editAll(state, false, false);
}
BENCHMARK(BM_EditAllOkUntilWrittenBack)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_EditAllOkUntilWrittenBackFiltered(benchmark::State& state)
{
    editAll(state, true, false);
}
BENCHMARK(BM_EditAllOkUntilWrittenBackFiltered)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The baseline: the set copied record by record and field by field.
void BM_CopySetAlone(benchmark::State& state)
{
    CRecordTable set;
    fill(set);
    for (auto _ : state) {
        CRecordTable copy;
        for (qsizetype i = 0; i < set.recordCount(); ++i)
            copy.appendFields(set.fields(i));
        benchmark::DoNotOptimize(copy.recordCount());
    }
}
BENCHMARK(BM_CopySetAlone)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
