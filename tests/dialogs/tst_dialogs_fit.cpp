// Every dialog of the program is wide enough for its title and shows its lists' lines whole.
#include "access/AccessDialogRequest.h"
#include "dialogs/CFromDir.h"
#include "dialogs/DialogFit.h"
#include "dialogs/DialogRegistry.h"
#include "document/AdditionalSettingsRequest.h"
#include "document/EditAllRequest.h"
#include "document/EditSelRequest.h"
#include "document/FieldSettingsRequest.h"
#include "document/PrintSettingsRequest.h"
#include "document/SetFileChangedRequest.h"
#include "document/SetSettings.h"
#include "document/ViewSettingsRequest.h"
#include "setops/ChooseDirectoryRequest.h"
#include "setops/CopyDataRequest.h"
#include "setops/CsvDialogRequest.h"
#include "setops/DelDataRequest.h"
#include "setops/ErrorListRequest.h"
#include "setops/FileOperations.h"
#include "setops/FillMetadataRequest.h"
#include "setops/FilterRequest.h"
#include "setops/FromDirRequest.h"
#include "setops/ImportImageRequest.h"
#include "setops/LeftInfoRequest.h"
#include "setops/MovedImagesConfirmRequest.h"
#include "setops/MovedImagesSearchRequest.h"
#include "setops/PasteDataRequest.h"
#include "setops/ProgressRequest.h"
#include "setops/RenameRequest.h"
#include "setops/RightInfoRequest.h"
#include "setops/SearchProgressRequest.h"
#include "setops/SortRequest.h"
#include "support/WindowsLeft.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <functional>
#include <memory>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

QStringList fieldNames()
{
    QStringList names;
    const SetSettings settings = SetSettings::builtinDefaults();
    for (int f = 0; f < kFieldCount; ++f)
        names.append(settings.fieldName(f));
    return names;
}

// Names as cameras and downloads make them: one that fits a list, one far past any list.
const QString kLongName = u"IMG_20240517_183012_HDR_Панорама_залива.jpg"_s;
const QString kOverlongName = QString(150, u'x') + u".jpg"_s;

void touch(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

// The title bar's text alone, in the bold title font most window managers use, plus the
// least a bar needs for a close button and its margins.
int titleFloor(const QString& title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 2 * metrics.height();
}

// The lines of the dialog's lists that are cut: shown narrower than they need, or running
// past the visible part while they would fit the list's cap. Lines past the cap must scroll.
QStringList cutLines(QDialog& dialog)
{
    QStringList cut;
    const QList<QAbstractItemView*> views = dialog.findChildren<QAbstractItemView*>();
    for (QAbstractItemView* view : views) {
        if (view->window() != &dialog || !view->model())
            continue;
        const int cap = listWidthCap(*view);
        const QAbstractItemModel* model = view->model();
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
                const QModelIndex index = model->index(r, c, view->rootIndex());
                const QString text = index.data().toString();
                const int needed = view->sizeHintForIndex(index).width();
                const QRect shown = view->visualRect(index);
                if (needed > cap) {
                    if (view->horizontalScrollBar()->maximum() == 0 && shown.width() < needed)
                        cut.append(u"%1 (neither whole nor scrolling)"_s.arg(text));
                    continue;
                }
                if (shown.width() < needed)
                    cut.append(u"%1 (%2 of %3 px)"_s.arg(text).arg(shown.width()).arg(needed));
                else if (qobject_cast<QListView*>(view) &&
                         view->horizontalScrollBar()->maximum() == 0 &&
                         shown.x() + needed > view->viewport()->width())
                    cut.append(u"%1 (past the list's edge)"_s.arg(text));
            }
        }
    }
    return cut;
}

// Screenshots for the documentation: LUMAREX_SCREENSHOTS names the directory to write to. Run
// on a display with a window manager (scripts/dialog-screenshots.sh), the picture takes the
// window's frame and title bar from the screen.
void framedScreenshot(QDialog& dialog, const QString& name)
{
    const QString dir = qEnvironmentVariable("LUMAREX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QTest::qWait(400); // the window manager frames the window
    const QRect frame = dialog.frameGeometry();
    dialog.screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(QDir(dir).filePath(u"framed-%1.png"_s.arg(name)));
}

} // namespace

class TestDialogFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(m_dir.isValid());
        for (const QString& name : {kLongName, kOverlongName, u"a.jpg"_s})
            touch(m_dir.filePath(name));
    }

    void cleanup() { lmx::test::verifyNoWindowsLeft(); }

    // Each registered dialog, opened the way the program opens it, with long file names
    // wherever it lists some.
    void everyDialogFitsItsTitleAndLines()
    {
        const QString longPath = m_dir.filePath(kLongName);
        std::atomic<bool> release{false};
        const QHash<QString, std::function<std::unique_ptr<DialogRequest>()>> requests = {
            {SortRequest::name(),
             [] {
                 auto r = std::make_unique<SortRequest>();
                 r->fieldNames = fieldNames();
                 return r;
             }},
            {FilterRequest::name(),
             [] {
                 auto r = std::make_unique<FilterRequest>();
                 r->fieldNames = fieldNames();
                 return r;
             }},
            {CopyDataRequest::name(),
             [] {
                 auto r = std::make_unique<CopyDataRequest>();
                 r->fieldNames = fieldNames();
                 return r;
             }},
            {DelDataRequest::name(),
             [] {
                 auto r = std::make_unique<DelDataRequest>();
                 r->userFieldNames = fieldNames().mid(1, 10);
                 return r;
             }},
            {PasteDataRequest::name(),
             [] {
                 auto r = std::make_unique<PasteDataRequest>();
                 r->fieldNames = fieldNames();
                 return r;
             }},
            {FillMetadataRequest::name(),
             [] {
                 auto r = std::make_unique<FillMetadataRequest>();
                 r->fieldNames = fieldNames().mid(0, 12);
                 return r;
             }},
            {FromDirRequest::name(),
             [this] {
                 auto r = std::make_unique<FromDirRequest>();
                 r->directory = m_dir.path() + u'/';
                 return r;
             }},
            {ImportImageRequest::name(), [] { return std::make_unique<ImportImageRequest>(); }},
            {u"CDataImport"_s,
             [] {
                 return std::make_unique<AccessDialogRequest>(AccessDialogRequest::Kind::Import);
             }},
            {u"CDataExport"_s,
             [] {
                 return std::make_unique<AccessDialogRequest>(AccessDialogRequest::Kind::Export);
             }},
            {EditSelRequest::name(),
             [longPath] {
                 auto r = std::make_unique<EditSelRequest>();
                 r->fieldNames = fieldNames();
                 r->fields[0] = kLongName;
                 r->fields[kFieldCount - 1] = longPath;
                 return r;
             }},
            {EditAllRequest::name(),
             [longPath] {
                 auto r = std::make_unique<EditAllRequest>();
                 r->fieldNames = fieldNames();
                 r->records.appendFields(
                     {kLongName, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, longPath});
                 r->records.appendFields({kOverlongName});
                 r->records.appendFields({u"a"_s});
                 return r;
             }},
            {ViewSettingsRequest::name(),
             [] {
                 auto r = std::make_unique<ViewSettingsRequest>();
                 r->view = {160, 0, 0, 0, 0, 10, 15, 10, 16, 0, 1};
                 r->fieldNames = fieldNames();
                 return r;
             }},
            {FieldSettingsRequest::name(),
             [] {
                 auto r = std::make_unique<FieldSettingsRequest>();
                 const QStringList names = fieldNames();
                 for (int f = 0; f < kFieldCount; ++f)
                     r->names[size_t(f)] = names.at(f);
                 return r;
             }},
            {AdditionalSettingsRequest::name(),
             [] { return std::make_unique<AdditionalSettingsRequest>(); }},
            {PrintLayoutRequest::name(), [] { return std::make_unique<PrintLayoutRequest>(); }},
            {AdvancedPrintRequest::name(), [] { return std::make_unique<AdvancedPrintRequest>(); }},
            {RenameRequest::name(),
             [] {
                 auto r = std::make_unique<RenameRequest>();
                 r->from = kLongName;
                 r->newName = kLongName.chopped(4);
                 r->extension = u".jpg"_s;
                 return r;
             }},
            {ErrorListRequest::name(),
             [this] {
                 auto r = std::make_unique<ErrorListRequest>();
                 r->paths = {m_dir.filePath(kLongName), m_dir.filePath(kOverlongName)};
                 return r;
             }},
            {LeftInfoRequest::name(), [] { return std::make_unique<LeftInfoRequest>(); }},
            {RightInfoRequest::name(),
             [] {
                 auto r = std::make_unique<RightInfoRequest>();
                 r->diskVersion = u"Изменён на диске (15.03.2024 10:30:05) другой программой: "
                                  u"в окне прежняя версия"_s;
                 return r;
             }},
            {SetFileChangedRequest::name(),
             [longPath] {
                 auto r = std::make_unique<SetFileChangedRequest>();
                 r->path = longPath;
                 r->modified = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5));
                 return r;
             }},
            {ChooseDirectoryRequest::name(),
             [] {
                 auto r = std::make_unique<ChooseDirectoryRequest>();
                 r->title = u"Выберите директорию, в которую нужно скопировать файлы"_s;
                 return r;
             }},
            {ProgressRequest::name(),
             [&release] {
                 auto r = std::make_unique<ProgressRequest>();
                 r->title = u"Копирование файлов"_s;
                 r->label = u"Копирование изображений"_s;
                 r->total = 1;
                 // Open until the check below has looked at it.
                 r->step = [&release](qsizetype) {
                     while (!release.load())
                         QThread::msleep(1);
                 };
                 return r;
             }},
            {MovedImagesSearchRequest::name(),
             [this, longPath] {
                 auto r = std::make_unique<MovedImagesSearchRequest>();
                 r->missing = {{kLongName, longPath}, {kOverlongName, u"/old/"_s + kOverlongName}};
                 r->folder = m_dir.path();
                 return r;
             }},
            {MovedImagesConfirmRequest::name(),
             [this, longPath] {
                 auto r = std::make_unique<MovedImagesConfirmRequest>();
                 r->folder = m_dir.path();
                 r->found = {{kLongName, u"Images\\"_s + kLongName, longPath}};
                 r->ambiguous = {{kLongName, u"/old/"_s + kLongName, {longPath, longPath}}};
                 r->unfound = {{kOverlongName, u"/old/"_s + kOverlongName, {}}};
                 r->chosen = {true};
                 return r;
             }},
            {SearchProgressRequest::name(),
             [&release] {
                 auto r = std::make_unique<SearchProgressRequest>();
                 r->title = u"Поиск перемещённых изображений"_s;
                 r->label = u"Поиск изображений... Просмотрено файлов: %1"_s;
                 r->run = [&release](const SearchProgressRequest::Seen& seen) {
                     while (!release.load() && seen(0))
                         QThread::msleep(1);
                 };
                 return r;
             }},
            {u"CsvImport"_s,
             [] {
                 auto r = std::make_unique<CsvDialogRequest>(CsvDialogRequest::Kind::Import);
                 r->fieldNames = fieldNames();
                 return r;
             }},
            {u"CsvExport"_s,
             [] {
                 auto r = std::make_unique<CsvDialogRequest>(CsvDialogRequest::Kind::Export);
                 r->fieldNames = fieldNames();
                 return r;
             }},
        };

        const QStringList names = DialogRegistry::instance().names();
        for (const QString& name : names) {
            QVERIFY2(requests.contains(name), qPrintable(u"no request for %1"_s.arg(name)));
            const std::unique_ptr<DialogRequest> request = requests.value(name)();
            release.store(false);
            QString problem = u"never opened"_s;
            // Some dialogs turn the event loop while they are built: look until one is up.
            QTimer look;
            look.setInterval(5);
            QObject::connect(&look, &QTimer::timeout, [&look, &problem, &release, &name] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                look.stop();
                QCoreApplication::processEvents(); // late lines refit on the next turn
                problem.clear();
                if (dialog->width() < titleFloor(dialog->windowTitle()))
                    problem = u"%1 px for the title \"%2\""_s.arg(dialog->width())
                                  .arg(dialog->windowTitle());
                // Qt lays out its own file dialog.
                if (!qobject_cast<QFileDialog*>(dialog)) {
                    const QStringList cut = cutLines(*dialog);
                    if (!cut.isEmpty())
                        problem += u" cut: "_s + cut.join(u", "_s);
                }
                framedScreenshot(*dialog, name);
                release.store(true);
                if (auto* progress = qobject_cast<QProgressDialog*>(dialog))
                    progress->cancel();
                else
                    dialog->done(QDialog::Rejected); // also where reject does nothing
            });
            look.start();
            (*DialogRegistry::instance().find(name))(*request, nullptr);
            release.store(true);
            QVERIFY2(problem.isEmpty(), qPrintable(u"%1: %2"_s.arg(name, problem)));
        }
    }

    // Typing in the reform dialog lists more names later: the list widens for them, the
    // preview square moves along, the dialog grows, and nothing of it shrinks again.
    void reformListWidensForNamesListedLater()
    {
        FromDirRequest request;
        CFromDir dialog(request);
        // A short title leaves the list its own width: only the names can widen it.
        dialog.setWindowTitle(u"R"_s);
        fitToTitleAndContent(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* list = dialog.findChild<QListView*>(u"1001"_s);
        QVERIFY(list);
        const int widthBefore = dialog.width();

        dialog.findChild<QLineEdit*>(u"1000"_s)->setText(m_dir.path() + u'/');
        QTRY_VERIFY(dialog.width() > widthBefore);
        QTRY_VERIFY2(cutLines(dialog).isEmpty(), qPrintable(cutLines(dialog).join(u", "_s)));
        const QRect listRect = list->geometry();
        QVERIFY2(dialog.previewLeft() >= listRect.right(),
                 qPrintable(u"preview at %1, list ends at %2"_s.arg(dialog.previewLeft())
                                .arg(listRect.right())));
        QVERIFY(dialog.previewLeft() + CFromDir::kPreviewSide <= dialog.width());

        const int widened = dialog.width();
        dialog.findChild<QLineEdit*>(u"1000"_s)->clear();
        QCoreApplication::processEvents();
        QCOMPARE(dialog.width(), widened);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestDialogFit)
#include "tst_dialogs_fit.moc"
