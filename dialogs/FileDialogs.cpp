#include "dialogs/CErrorDlg.h"
#include "dialogs/CLeftInfo.h"
#include "dialogs/CMyRename.h"
#include "dialogs/CRightInfo.h"
#include "dialogs/CSetFileChanged.h"
#include "dialogs/DialogFolders.h"
#include "dialogs/DialogRegistry.h"
#include "platform/Executor.h"
#include "setops/ChooseDirectoryRequest.h"
#include "setops/ProgressRequest.h"
#include "setops/SearchProgressRequest.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>

namespace lmx {

namespace {

// Shown at once and kept open until the run ends, whatever the bar says.
void prepareProgressDialog(QProgressDialog& dialog, const QString& name, const QString& title)
{
    dialog.setObjectName(name);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setMinimumWidth(420);
    fitToTitleAndContent(dialog);
}

// The work runs off the window's thread so that a large file never freezes the window, while
// the dialog shows what `tick` reads every 100 ms; Cancel, the close box and Esc set
// `cancelled` and let the current step finish.
void runBesideDialog(QProgressDialog& dialog, std::atomic<bool>& cancelled,
                     const std::function<void()>& work, const std::function<void()>& tick)
{
    QEventLoop loop;
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop,
                     [&cancelled] { cancelled.store(true); });
    QObject::connect(&dialog, &QDialog::rejected, &loop, [&cancelled] { cancelled.store(true); });
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, &dialog, tick);
    dialog.show();
    Executor worker(1);
    worker.runThen(&loop, work, [&loop] { loop.quit(); });
    timer.start();
    loop.exec();
}

bool runProgress(ProgressRequest& request, QWidget* parent)
{
    std::atomic<bool> cancelled{false};
    std::atomic<qsizetype> done{0};
    const qsizetype total = request.total;
    const auto& step = request.step;
    const auto& finish = request.finish;
    const QString stepLabel = request.stepLabel;
    const auto labelNow = [&] {
        return stepLabel.isEmpty()
                   ? request.label
                   : stepLabel.arg(std::min(done.load() + 1, std::max<qsizetype>(total, 1)))
                         .arg(total);
    };
    QProgressDialog dialog(labelNow(), QStringLiteral("Отмена"), 0, int(total), parent);
    prepareProgressDialog(dialog, QStringLiteral("progress"), request.title);
    runBesideDialog(
        dialog, cancelled,
        [&] {
            for (qsizetype i = 0; i < total && !cancelled.load(); ++i) {
                step(i);
                done.store(i + 1);
            }
            if (finish)
                finish(cancelled.load());
        },
        [&] {
            dialog.setValue(int(done.load()));
            if (!stepLabel.isEmpty())
                dialog.setLabelText(labelNow());
        });
    request.done = done.load();
    // A Cancel while the last step ran is a cancel still: the caller keeps nothing of it.
    return request.done == total && !cancelled.load();
}

// The same for a search of unknown length: a busy bar and the count seen so far.
bool runSearchProgress(SearchProgressRequest& request, QWidget* parent)
{
    std::atomic<bool> cancelled{false};
    std::atomic<qsizetype> seen{0};
    QProgressDialog dialog(request.label.arg(0), QStringLiteral("Отмена"), 0, 0, parent);
    prepareProgressDialog(dialog, QStringLiteral("searchProgress"), request.title);
    const auto& run = request.run;
    const QString label = request.label;
    runBesideDialog(
        dialog, cancelled,
        [&] {
            run([&](qsizetype count) {
                seen.store(count);
                return !cancelled.load();
            });
        },
        [&dialog, &seen, label] { dialog.setLabelText(label.arg(seen.load())); });
    return !cancelled.load();
}

} // namespace

// The dialogs of the file operations and of the set information: CMyRename, CErrorDlg,
// CLeftInfo, CRightInfo, the question before saving over a changed set file, the folder chooser and
// the progress of long copies.
void registerFileDialogs(DialogRegistry& registry)
{
    registry.addModal<CMyRename, RenameRequest>();
    registry.addModal<CErrorDlg, ErrorListRequest>();
    registry.addModal<CLeftInfo, LeftInfoRequest>();
    registry.addModal<CRightInfo, RightInfoRequest>();
    registry.add(SetFileChangedRequest::name(), [](DialogRequest& r, QWidget* parent) {
        auto& request = static_cast<SetFileChangedRequest&>(r);
        CSetFileChanged box(request, parent);
        fitToTitleAndContent(box);
        box.exec();
        return box.store(request);
    });
    registry.add(ChooseDirectoryRequest::name(), [](DialogRequest& r, QWidget* parent) {
        auto& request = static_cast<ChooseDirectoryRequest&>(r);
        const QString chosen = DialogFolders::instance().chooseDirectory(parent, request.title,
                                                                         FolderKind::TargetFolder);
        if (chosen.isEmpty())
            return false;
        request.directory = chosen;
        return true;
    });
    registry.add(ProgressRequest::name(), [](DialogRequest& r, QWidget* parent) {
        return runProgress(static_cast<ProgressRequest&>(r), parent);
    });
    registry.add(SearchProgressRequest::name(), [](DialogRequest& r, QWidget* parent) {
        return runSearchProgress(static_cast<SearchProgressRequest&>(r), parent);
    });
}

} // namespace lmx
