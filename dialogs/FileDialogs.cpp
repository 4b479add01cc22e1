#include "dialogs/CErrorDlg.h"
#include "dialogs/CLeftInfo.h"
#include "dialogs/CMyRename.h"
#include "dialogs/CRightInfo.h"
#include "dialogs/DialogFolders.h"
#include "dialogs/DialogRegistry.h"
#include "setops/ChooseDirectoryRequest.h"
#include "setops/ProgressRequest.h"
#include "setops/SearchProgressRequest.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>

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

// The steps run on a worker thread so that a large file never freezes the window; Cancel
// lets the current step finish.
bool runProgress(ProgressRequest& request, QWidget* parent)
{
    std::atomic<bool> cancelled{false};
    std::atomic<qsizetype> done{0};
    const qsizetype total = request.total;
    const auto& step = request.step;
    QProgressDialog dialog(request.label, QStringLiteral("Отмена"), 0, int(total), parent);
    prepareProgressDialog(dialog, QStringLiteral("progress"), request.title);

    QThread* worker = QThread::create([&] {
        for (qsizetype i = 0; i < total && !cancelled.load(); ++i) {
            step(i);
            done.store(i + 1);
        }
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    // Cancel, the close box and Esc all stop the run.
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop,
                     [&cancelled] { cancelled.store(true); });
    QObject::connect(&dialog, &QDialog::rejected, &loop, [&cancelled] { cancelled.store(true); });
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &dialog,
                     [&dialog, &done] { dialog.setValue(int(done.load())); });
    dialog.show();
    worker->start();
    tick.start();
    loop.exec();
    worker->wait();
    delete worker;
    request.done = done.load();
    return request.done == total;
}

// The same for a search of unknown length: a busy bar and the count seen so far.
bool runSearchProgress(SearchProgressRequest& request, QWidget* parent)
{
    std::atomic<bool> cancelled{false};
    std::atomic<qsizetype> seen{0};
    QProgressDialog dialog(request.label.arg(0), QStringLiteral("Отмена"), 0, 0, parent);
    prepareProgressDialog(dialog, QStringLiteral("searchProgress"), request.title);

    const auto& run = request.run;
    QThread* worker = QThread::create([&] {
        run([&](qsizetype count) {
            seen.store(count);
            return !cancelled.load();
        });
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop,
                     [&cancelled] { cancelled.store(true); });
    QObject::connect(&dialog, &QDialog::rejected, &loop, [&cancelled] { cancelled.store(true); });
    QTimer tick;
    tick.setInterval(100);
    const QString label = request.label;
    QObject::connect(&tick, &QTimer::timeout, &dialog,
                     [&dialog, &seen, label] { dialog.setLabelText(label.arg(seen.load())); });
    dialog.show();
    worker->start();
    tick.start();
    loop.exec();
    worker->wait();
    delete worker;
    return !cancelled.load();
}

} // namespace

// The dialogs of the file operations and of the set information: CMyRename, CErrorDlg,
// CLeftInfo, CRightInfo, the folder chooser and the progress of long copies.
void registerFileDialogs(DialogRegistry& registry)
{
    registry.addModal<CMyRename, RenameRequest>();
    registry.addModal<CErrorDlg, ErrorListRequest>();
    registry.addModal<CLeftInfo, LeftInfoRequest>();
    registry.addModal<CRightInfo, RightInfoRequest>();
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
