// The main window as a user drives it, offscreen at 1920x1080: a set of 30000 records over a
// folder of 3000 pictures (12-megapixel JPEGs), through the commands used most. For each, the
// work's own time (from the command until its result is there) and the longest stall of the
// user-interface thread meanwhile, seen by a timer due every millisecond. The dialogs are the
// program's own, accepted as soon as they show; the values a user would have chosen are then
// handed to the command.
//
//   LMX_WINDOW_RECORDS   records of the set (30000)
//   LMX_WINDOW_PICTURES  pictures of the folder (3000; 40 distinct photographs behind them)
#include "WindowBench.h"
#include "support/DocumentFixture.h"

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/DirectoryBar.h"
#include "app/PrintController.h"
#include "dialogs/DialogRegistry.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "document/EditAllRequest.h"
#include "document/EditSelRequest.h"
#include "setops/CopyDataRequest.h"
#include "setops/FilterRequest.h"
#include "setops/SortRequest.h"
#include "support/ProcessStatus.h"
#include "views/CPaneView.h"
#include "views/CSetView.h"
#include "views/CSheetPreview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace lmx;
using namespace lmx::bench;
using namespace Qt::StringLiterals;

namespace {

int setting(const char* name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? std::max(1, qEnvironmentVariableIntValue(name))
                                           : fallback;
}

QString workDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
           u"/lumarex-bench-window"_s;
}

struct Figure
{
    QString name;
    double workMs = 0;
    double stallMs = 0;
    QString note;
};

std::vector<Figure> g_figures;

// Runs `command`, then the event loop until `done`; the figure of both.
void measure(
    StallWatchdog& watchdog, const QString& name, const std::function<void()>& command,
    const std::function<bool()>& done = [] { return true; }, const QString& note = {})
{
    waitUntil([] { return false; }, 50);
    watchdog.restart();
    QElapsedTimer clock;
    clock.start();
    command();
    const bool finished = waitUntil(done, 60000);
    const double work = double(clock.nsecsElapsed()) / 1e6;
    waitUntil([] { return false; }, 5);
    g_figures.push_back({name, work, watchdog.longestStallMs(),
                         finished ? note : u"NOT DONE: its result did not come"_s});
    std::fprintf(stderr, "%-34s %9.1f ms   stall %7.1f ms\n", qPrintable(name), work,
                 g_figures.back().stallMs);
}

// The OK button as the user presses it: the program's dialogs name it IDOK, the edit-all
// dialog 1051.
void pressOk(QDialog& dialog)
{
    for (const QString& name : {u"IDOK"_s, u"1051"_s})
        if (auto* ok = dialog.findChild<QPushButton*>(name)) {
            ok->click();
            return;
        }
    dialog.accept();
}

// The dialog of `name` is shown as the program shows it, `fill` types into it what its OK
// wants, and it is accepted at once; `answer` then sets what the user would have chosen.
// Whatever is still open a few seconds later (a notice the dialog raised) is closed.
void scriptDialog(
    const QString& name, std::function<void(DialogRequest&)> answer,
    std::function<void(QDialog&)> fill = [](QDialog&) {})
{
    DialogRegistry& registry = DialogRegistry::instance();
    const DialogRegistry::Runner shown = *registry.find(name);
    registry.add(name, [shown, answer, fill](DialogRequest& request, QWidget* parent) {
        auto scripted = std::make_shared<QPointer<QDialog>>();
        QTimer::singleShot(0, [fill, scripted] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                *scripted = dialog;
                fill(*dialog);
                pressOk(*dialog);
            }
        });
        QTimer::singleShot(5000, [scripted] {
            for (int i = 0; i < 5 && !scripted->isNull(); ++i) {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    break;
                std::fprintf(stderr, "closing %s\n", qPrintable(dialog->windowTitle()));
                dialog->done(QDialog::Rejected);
                QCoreApplication::processEvents();
            }
        });
        if (!shown(request, parent))
            return false;
        answer(request);
        return true;
    });
}

void keyOn(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// A screen at a time down the pane, each step drawn before the next key.
void scrollPane(CSetView* pane, int steps)
{
    pane->setFocus();
    for (int i = 0; i < steps; ++i) {
        keyOn(pane, Qt::Key_PageDown);
        pane->repaint();
        QCoreApplication::processEvents();
    }
}

int run()
{
    const int records = setting("LMX_WINDOW_RECORDS", 30000);
    const int pictures = setting("LMX_WINDOW_PICTURES", 3000);
    QDir().mkpath(workDir());
    const QString folder = linkedFolder(pictures);
    const QString setPath = workDir() + u"/set%1.lmx"_s.arg(records);
    const QString pdf = workDir() + u"/printed.pdf"_s;
    std::fprintf(stderr, "%d records over %d pictures in %s\n", records, pictures,
                 qPrintable(folder));

    {
        // The set file, written by the program from a set built in memory.
        BenchProgram writer;
        if (!writer.start())
            return 1;
        CLumarexDoc& doc = *writer.app->documents().first();
        test::setUpFinalSet(doc, [&](FinalSetChange& change) {
            for (int i = 0; i < records; ++i) {
                std::array<QString, kFieldCount> f;
                f[0] = u"IMG_%1.jpg"_s.arg(i % pictures, 5, 10, QLatin1Char('0'));
                f[1] = u"Поле %1"_s.arg(i % 97);
                f[2] = QString::number((i * 7919) % 30011);
                f[11] = u"25.12.2026"_s;
                f[12] = folder + u"/"_s + f[0];
                change.set().appendFields(f);
            }
        });
        if (!doc.OnSaveDocument(setPath))
            return 1;
    }

    BenchProgram program(pdf);
    if (!program.start())
        return 1;
    CMainFrame& frame = program.frame();
    frame.setGeometry(0, 0, 1920, 1080);
    frame.show();
    waitUntil([] { return false; }, 200);

    scriptDialog(SortRequest::name(), [](DialogRequest& r) {
        auto& sort = static_cast<SortRequest&>(r);
        sort.choice = SortChoice{2, 1, 1, 0}; // field 3 as a number, descending
    });
    scriptDialog(
        FilterRequest::name(),
        [](DialogRequest& r) {
            auto& filter = static_cast<FilterRequest&>(r);
            filter.condition = FilterCondition{1, 0, 0, 0, u"Поле 1"_s}; // contains
        },
        [](QDialog& dialog) { dialog.findChild<QLineEdit*>(u"1000"_s)->setText(u"Поле 1"_s); });
    scriptDialog(EditSelRequest::name(),
                 [](DialogRequest& r) { static_cast<EditSelRequest&>(r).fields[3] = u"правка"_s; });
    scriptDialog(EditAllRequest::name(), [](DialogRequest& r) {
        static_cast<EditAllRequest&>(r).records.setField(4, 0, u"правка всех"_s);
    });
    scriptDialog(CopyDataRequest::name(), [](DialogRequest& r) {
        auto& copy = static_cast<CopyDataRequest&>(r);
        copy.source = 1;
        copy.target = 5;
    });

    StallWatchdog watchdog;
    CLumarexDoc* doc = nullptr;
    measure(watchdog, u"open the set"_s, [&] { doc = program.app->OpenDocumentFile(setPath); });
    if (!doc)
        return 1;
    const QList<CChildFrame*> frames = program.app->framesOf(*doc);
    if (frames.isEmpty())
        return 1;
    CChildFrame* child = frames.first();
    frame.mdiArea()->setActiveSubWindow(child);
    child->showMaximized();
    measure(
        watchdog, u"choose the folder"_s,
        [&] { Q_EMIT frame.directoryBar()->enterPressed(folder); },
        [&] { return doc->preliminarySet().recordCount() == pictures; });
    measure(watchdog, u"scroll the folder, 50 screens"_s,
            [&] { scrollPane(child->preliminaryPane(), 50); });
    measure(watchdog, u"scroll the set, 50 screens"_s, [&] { scrollPane(child->finalPane(), 50); });
    child->finalPane()->setFocus();
    const auto descending = [&] {
        const CRecordTable& t = doc->finalSet();
        for (qsizetype i = 1; i < t.recordCount(); ++i)
            if (t.field(2, i - 1).toInt() < t.field(2, i).toInt())
                return false;
        return true;
    };
    measure(
        watchdog, u"sort by a number"_s, [&] { frame.routeCommand(cmd::Sort); }, descending);
    measure(
        watchdog, u"set a filter"_s, [&] { frame.routeCommand(cmd::SetFilter); },
        [&] { return doc->finalSet().recordCount() < records; });
    const qsizetype shown = doc->finalSet().recordCount();
    measure(
        watchdog, u"remove the filter"_s, [&] { frame.routeCommand(cmd::RemoveFilter); },
        [&] { return doc->finalSet().recordCount() == records; });
    child->finalPane()->setFocus();
    const qsizetype current = static_cast<CPaneView*>(child->finalPane())->currentIndex();
    measure(
        watchdog, u"edit one record"_s, [&] { frame.routeCommand(cmd::EditSelected); },
        [&] { return doc->finalSet().field(3, current) == u"правка"_s; });
    measure(
        watchdog, u"edit all"_s, [&] { frame.routeCommand(cmd::EditAll); },
        [&] { return doc->finalSet().field(4, 0) == u"правка всех"_s; });
    measure(
        watchdog, u"copy a field"_s, [&] { frame.routeCommand(cmd::CopyFieldData); },
        [&] {
            return doc->finalSet().field(5, records - 1) == doc->finalSet().field(1, records - 1);
        });

    PrintController& printing = frame.printing();
    measure(
        watchdog, u"print preview, first page"_s, [&] { frame.routeCommand(cmd::PrintPreview); },
        [&] { return printing.preview() && printing.preview()->isPageShown(1); });
    if (CSheetPreview* preview = printing.preview()) {
        measure(watchdog, u"print preview, 10 pages on"_s, [&] {
            for (int i = 0; i < 10; ++i) {
                preview->nextPage();
                waitUntil([&] { return preview->isPageShown(preview->currentPage()); });
            }
        });
        measure(watchdog, u"close the preview"_s, [&] { printing.closePreview(); });
    }
    printing.runPrintDialog = [](QPrinter& printer, int, QWidget*) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(1, 75);
        return true;
    };
    child->finalPane()->setFocus();
    QFile::remove(pdf);
    measure(
        watchdog, u"print pages 1-75 to a PDF"_s, [&] { frame.routeCommand(cmd::Print); },
        [&] { return QFileInfo::exists(pdf); });
    measure(
        watchdog, u"save"_s, [&] { frame.routeCommand(cmd::Save); },
        [&] { return !doc->IsModified(); });

    std::printf("\nThe main window, %d records over a folder of %d pictures (filter kept %lld); "
                "longest stall of the user-interface thread (goal <= 50 ms; work over 500 ms "
                "shows progress; load average at the end %s):\n",
                records, pictures, (long long)shown, test::loadAverageNow().constData());
    for (const Figure& f : g_figures)
        std::printf("  %-34s work %9.1f ms | longest stall %7.1f ms%s%s\n", qPrintable(f.name),
                    f.workMs, f.stallMs, f.stallMs > 50 ? "  OVER" : "",
                    f.note.isEmpty() ? "" : qPrintable(u"  "_s + f.note));
    for (const QString& m : program.services.messages)
        std::printf("  message shown: %s\n", qPrintable(m));
    doc->SetModifiedFlag(false);
    return 0;
}

void BM_WindowCommands(benchmark::State& state)
{
    for (auto _ : state) {
        if (run() != 0) {
            state.SkipWithError("the window did not start or open the set");
            return;
        }
        double work = 0, stall = 0;
        for (const Figure& f : g_figures) {
            work += f.workMs;
            stall = std::max(stall, f.stallMs);
        }
        state.SetIterationTime(work / 1000.0);
        state.counters["longest_stall_ms"] = stall;
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("window_commands", BM_WindowCommands)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
