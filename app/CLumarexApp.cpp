#include "app/CLumarexApp.h"

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/DirectoryBar.h"
#include "app/HelpManual.h"
#include "app/HelpMode.h"
#include "app/PrintController.h"
#include "app/ShellServices.h"
#include "app/SingleInstance.h"
#include "app/WidgetUserInterface.h"
#include "dialogs/CMyAbout.h"
#include "dialogs/DialogFit.h"
#include "dialogs/DialogFolders.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "document/SendMail.h"
#include "document/SetFileReview.h"
#include "document/SetFileWatcher.h"
#include "imaging/ThumbnailCache.h"
#include "platform/Clock.h"
#include "platform/FileByPath.h"
#include "platform/ProfileStore.h"
#include "views/CPaneView.h"
#include "views/CacheThumbnailSource.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

#include <array>
#include <cstdio>

namespace lmx {
namespace {

std::unique_ptr<ProfileStore> openStore(const QString& file)
{
    return file.isEmpty() ? std::make_unique<ProfileStore>() : std::make_unique<ProfileStore>(file);
}

QString historyName(int i)
{
    return QStringLiteral("Path%1").arg(i + 1);
}

} // namespace

CLumarexApp::CLumarexApp(Options options)
    : m_options(std::move(options)),
      m_ownServices(m_options.services ? nullptr : std::make_unique<ShellServices>()),
      m_services(m_options.services ? m_options.services : m_ownServices.get()),
      m_ownClock(m_options.clock ? nullptr : std::make_unique<SystemClock>()),
      m_store(openStore(m_options.profileFile)),
      m_context{m_options.clock ? *m_options.clock : *m_ownClock, m_defaults, *m_store, {}},
      m_recent(*m_store)
{
    m_thumbnailCache = std::make_unique<ThumbnailCache>();
    // Making thumbnails ahead is the program's own choice, kept in the registry only.
    m_thumbnailCache->setPrefetchRule(
        [store = m_store.get()] { return store->readInt(QStringLiteral("giDop2"), 1) != 0; });
    m_thumbnailSource = std::make_unique<CacheThumbnailSource>(*m_thumbnailCache);
    m_viewServices.thumbnails = m_thumbnailSource.get();
    m_viewServices.desktop = m_services;
    m_helpMode = std::make_unique<HelpMode>([this](const QString& topic) { openHelpTopic(topic); });
    if (!m_options.panes.preliminary || !m_options.panes.final)
        m_options.panes = PaneFactory::standard(m_viewServices);

    // File dialogs open where the user is and remember their folders in the profile.
    DialogFolders& folders = DialogFolders::instance();
    folders.setStore(m_store.get());
    folders.setPlaces([this] {
        DialogFolders::Places places;
        if (const CChildFrame* frame = m_mainFrame ? m_mainFrame->activeChildFrame() : nullptr) {
            places.setFile = frame->document().pathName();
            places.preliminaryDirectory = frame->document().currentDirectory();
        }
        return places;
    });
}

CLumarexApp::~CLumarexApp()
{
    // Windows first: their panes read the documents while they go.
    m_closingWithoutPrompt = true;
    DialogFolders::instance().setPlaces({});
    DialogFolders::instance().setStore(nullptr);
    m_helpMode.reset();
    m_mainFrame.reset();
    m_sets.clear();
}

const char* CLumarexApp::usage()
{
    return "usage: lumarex [SET.lmx | FOLDER]\n"
           "       lumarex --print|-p SET.lmx...\n"
           "       lumarex --help|-h\n";
}

bool CLumarexApp::InitInstance(const QStringList& givenArguments)
{
    QStringList arguments = givenArguments;
    const bool print = !arguments.isEmpty() && (arguments.first() == QStringLiteral("--print") ||
                                                arguments.first() == QStringLiteral("-p"));
    if (print) {
        arguments.removeFirst();
        if (arguments.isEmpty()) {
            std::fputs(usage(), stderr);
            m_exitCode = 2;
            return false;
        }
    }

    // A running program takes the files; this launch ends before showing anything. A print
    // from the desktop is a run of its own, which leaves the user's windows alone.
    if (m_options.singleInstance && !print) {
        m_instance = std::make_unique<SingleInstance>(m_options.instanceName.isEmpty()
                                                          ? SingleInstance::defaultServerName()
                                                          : m_options.instanceName);
        // Like the start-up below, only the first argument names a set file.
        if (!arguments.isEmpty() && m_instance->handOver({arguments.first()})) {
            m_handedOver = true;
            return false;
        }
    }

    if (m_services->screenDepth() < 16)
        showMessage(colourDepthWarning(), Buttons::Ok, MessageIcon::Warning);

    m_recent.load();
    for (int i = 0; i < kDirectoryHistorySize; ++i)
        m_history[i] = m_store->readString(historyName(i));
    m_defaults.load(*m_store);

    m_mainFrame = std::make_unique<CMainFrame>(*this);
    m_mainFrame->printing().preparePrinter = m_options.preparePrinter;
    showThumbnailProgress();

    if (print) {
        m_exitCode = printFromShell(arguments) ? 0 : 1;
        return false;
    }
    if (arguments.isEmpty()) {
        if (!OnFileNew())
            return false;
    } else if (!openGivenPath(arguments.first())) {
        return false;
    }

    if (m_instance) {
        connect(m_instance.get(), &SingleInstance::filesReceived, this,
                &CLumarexApp::openHandedFiles);
        m_instance->listen();
    }

    // Without a window manager "maximised" means nothing: cover the screen ourselves.
    if (const QScreen* screen = m_mainFrame->screen())
        m_mainFrame->setGeometry(screen->availableGeometry());
    m_mainFrame->showMaximized();
    m_mainFrame->updateCommandStates();
    return true;
}

void CLumarexApp::ExitInstance()
{
    for (int i = 0; i < kDirectoryHistorySize; ++i)
        m_store->writeString(historyName(i), m_history[i]);
    m_store->sync();
    m_recent.save();
}

void CLumarexApp::openHandedFiles(const QStringList& paths)
{
    // A question or dialog of this program is open: the files wait until it is answered.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(300, this, [this, paths] { openHandedFiles(paths); });
        return;
    }
    for (const QString& path : paths)
        openGivenPath(path);
    if (m_mainFrame) {
        m_mainFrame->showMaximized();
        m_mainFrame->raise();
        m_mainFrame->activateWindow();
    }
}

bool CLumarexApp::openGivenPath(const QString& path)
{
    // A folder, as file managers hand one over: a new set with its pictures on the left.
    if (QFileInfo(path).isDir()) {
        if (!OnFileNew())
            return false;
        m_mainFrame->chooseDirectory(QFileInfo(path).absoluteFilePath());
        return true;
    }
    return OpenDocumentFile(path) != nullptr;
}

// Each set is opened, printed with command 57608 and closed again; the main window stays
// hidden and every failure has its message box.
bool CLumarexApp::printFromShell(const QStringList& paths)
{
    bool all = true;
    for (const QString& path : paths) {
        CLumarexDoc* doc = OpenDocumentFile(path);
        if (!doc) {
            all = false;
            continue;
        }
        if (const QList<CChildFrame*> frames = framesOf(*doc); !frames.isEmpty())
            m_mainFrame->mdiArea()->setActiveSubWindow(frames.first());
        m_mainFrame->printing().setLastPrintSucceeded(false);
        m_mainFrame->routeCommand(cmd::PrintDirect);
        all = m_mainFrame->printing().lastPrintSucceeded() && all;
        closeFramesOf(*doc);
    }
    return all;
}

// --- sets and their windows

CLumarexApp::OpenSet& CLumarexApp::createSet()
{
    auto set = std::make_unique<OpenSet>();
    set->ui = std::make_unique<WidgetUserInterface>(*this);
    set->doc = std::make_unique<CLumarexDoc>(m_context, *set->ui);
    m_sets.push_back(std::move(set));
    return *m_sets.back();
}

CLumarexApp::OpenSet* CLumarexApp::findSet(const CLumarexDoc& doc) const
{
    for (const auto& set : m_sets) {
        if (set->doc.get() == &doc)
            return set.get();
    }
    return nullptr;
}

void CLumarexApp::destroySet(CLumarexDoc* doc)
{
    std::erase_if(m_sets,
                  [doc](const std::unique_ptr<OpenSet>& set) { return set->doc.get() == doc; });
}

CLumarexDoc* CLumarexApp::OnFileNew()
{
    OpenSet& set = createSet();
    set.doc->setTitle(documentBaseName() + QString::number(++m_untitledCount));
    createFrame(set);
    return set.doc.get();
}

void CLumarexApp::OnFileOpen()
{
    const QString path = m_services->openFileName(m_mainFrame.get());
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

CLumarexDoc* CLumarexApp::OpenDocumentFile(const QString& path)
{
    // A file dropped or handed over while the preview is shown is to be seen at once.
    if (m_mainFrame && m_mainFrame->printing().isPreviewShown())
        m_mainFrame->printing().closePreview();
    if (CLumarexDoc* open = setOpenAt(path, nullptr)) {
        const QList<CChildFrame*> frames = framesOf(*open);
        if (!frames.isEmpty() && m_mainFrame)
            m_mainFrame->mdiArea()->setActiveSubWindow(frames.first());
        return open;
    }
    OpenSet& set = createSet();
    CLumarexDoc* doc = set.doc.get();
    if (!doc->OnOpenDocument(QFileInfo(path).absoluteFilePath())) {
        m_recent.remove(path);
        destroySet(doc);
        if (m_mainFrame)
            m_mainFrame->refreshRecentFiles();
        return nullptr;
    }
    m_recent.add(doc->pathName());
    if (m_mainFrame)
        m_mainFrame->refreshRecentFiles();
    watchSetFile(*doc);
    createFrame(set);
    return doc;
}

CLumarexDoc* CLumarexApp::setOpenAt(const QString& path, const CLumarexDoc* besides) const
{
    for (const auto& open : m_sets) {
        if (open->doc.get() != besides && isSameFile(open->doc->pathName(), path))
            return open->doc.get();
    }
    return nullptr;
}

void CLumarexApp::watchSetFile(CLumarexDoc& doc)
{
    OpenSet* set = findSet(doc);
    if (!set || !m_options.watchSetFiles)
        return;
    if (!set->watcher) {
        set->watcher = std::make_unique<SetFileWatcher>();
        connect(set->watcher.get(), &SetFileWatcher::mayHaveChanged, this,
                [this, doc = &doc] { reviewSetFile(*doc); });
    }
    if (set->watcher->path() != doc.pathName())
        set->watcher->watch(doc.pathName());
}

void CLumarexApp::reviewSetFile(CLumarexDoc& doc)
{
    if (!m_mainFrame || !findSet(doc))
        return;
    const CChildFrame* active = m_mainFrame->activeChildFrame();
    // A question over another program, or about a set not in view, would come from nowhere:
    // the look waits for the window to be active. Nor while a dialog, a long command or the
    // print preview has the set.
    if (!active || &active->document() != &doc || !m_mainFrame->isActiveWindow() ||
        QApplication::activeModalWidget() || m_mainFrame->printing().isPreviewShown() ||
        doc.isAddingInProgress())
        return;
    ReviewSetFileOnDisk(doc);
}

void CLumarexApp::mainWindowActivated()
{
    if (CChildFrame* active = m_mainFrame ? m_mainFrame->activeChildFrame() : nullptr)
        reviewSetFile(active->document());
}

CChildFrame* CLumarexApp::createFrame(OpenSet& set)
{
    if (!m_mainFrame)
        return nullptr;
    auto* frame = new CChildFrame(*this, *set.doc, m_options.panes, m_services->screenWidth());
    set.ui->addFrame(frame);
    // Each new window's preliminary pane fills the shared list from the history.
    DirectoryBar* bar = m_mainFrame->directoryBar();
    bar->setItems(directoryComboItems(m_history));
    bar->setEditText(DirectoryBar::noDirectoryText());
    updateTitles(*set.doc);
    m_mainFrame->addChildFrame(frame);
    frameActivated(*frame);
    return frame;
}

CChildFrame* CLumarexApp::newWindow(CLumarexDoc& doc)
{
    OpenSet* set = findSet(doc);
    return set ? createFrame(*set) : nullptr;
}

QList<CLumarexDoc*> CLumarexApp::documents() const
{
    QList<CLumarexDoc*> docs;
    for (const auto& set : m_sets)
        docs.append(set->doc.get());
    return docs;
}

QList<CChildFrame*> CLumarexApp::framesOf(const CLumarexDoc& doc) const
{
    const OpenSet* set = findSet(doc);
    return set ? set->ui->frames() : QList<CChildFrame*>();
}

void CLumarexApp::updateTitles(const CLumarexDoc& doc)
{
    const QList<CChildFrame*> frames = framesOf(doc);
    for (qsizetype i = 0; i < frames.size(); ++i)
        frames[i]->updateTitle(int(i + 1), int(frames.size()));
    if (m_mainFrame) {
        if (CChildFrame* active = m_mainFrame->activeChildFrame())
            frameActivated(*active);
    }
}

void CLumarexApp::frameActivated(CChildFrame& frame)
{
    // The title names the active window, whichever was activated.
    if (m_mainFrame)
        m_mainFrame->applyTitleRule();
    // After the current event: the window is the active one by then.
    QTimer::singleShot(0, this, [this, doc = &frame.document()] { reviewSetFile(*doc); });
}

bool CLumarexApp::SaveModified(CLumarexDoc& doc)
{
    if (!doc.IsModified())
        return true;
    const Answer answer = showMessage(QStringLiteral("Save changes to %1?").arg(doc.title()),
                                      Buttons::YesNoCancel, MessageIcon::Warning);
    switch (answer) {
    case Answer::Yes:
        return DoFileSave(doc, false);
    case Answer::No:
        return true;
    default:
        return false;
    }
}

bool CLumarexApp::DoFileSave(CLumarexDoc& doc, bool askForPath)
{
    QString path = doc.pathName();
    if (askForPath || path.isEmpty()) {
        const QString suggested = withSetFileExtension(path.isEmpty() ? doc.title() : path);
        const QString chosen = m_services->saveFileName(m_mainFrame.get(), suggested);
        path = withSetFileExtension(chosen);
        if (path.isEmpty())
            return false;
        // A dialog that left the extension off asked about another file, if at all.
        if (path != chosen && QFileInfo::exists(path) &&
            showMessage(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                            .arg(QFileInfo(path).fileName()),
                        Buttons::YesNo, MessageIcon::Warning) != Answer::Yes)
            return false;
    }
    if (setOpenAt(path, &doc)) {
        showMessage(QStringLiteral("Набор %1 открыт в другом окне программы.\nЧтобы сохранить "
                                   "этот набор в тот же файл, сначала закройте то окно, или "
                                   "выберите другое имя.")
                        .arg(path),
                    Buttons::Ok, MessageIcon::Warning);
        return false;
    }
    ExternalChange onChange = ExternalChange::Refuse;
    switch (ConfirmSaveOver(doc, path)) {
    case SaveOver::Save:
        break;
    case SaveOver::SaveAnyway:
        onChange = ExternalChange::Replace;
        break;
    case SaveOver::SaveAs:
        return DoFileSave(doc, true);
    case SaveOver::Cancel:
        return false;
    }
    if (!doc.OnSaveDocument(path, onChange))
        return false;
    watchSetFile(doc);
    m_recent.add(doc.pathName());
    if (m_mainFrame)
        m_mainFrame->refreshRecentFiles();
    updateTitles(doc);
    return true;
}

void CLumarexApp::closeFramesOf(CLumarexDoc& doc)
{
    const bool before = m_closingWithoutPrompt;
    m_closingWithoutPrompt = true;
    for (CChildFrame* frame : framesOf(doc))
        frame->close();
    m_closingWithoutPrompt = before;
}

bool CLumarexApp::closeDocument(CLumarexDoc& doc)
{
    if (!SaveModified(doc))
        return false;
    closeFramesOf(doc);
    return true;
}

bool CLumarexApp::closeAllDocuments()
{
    for (CLumarexDoc* doc : documents()) {
        if (!SaveModified(*doc))
            return false;
    }
    for (CLumarexDoc* doc : documents())
        closeFramesOf(*doc);
    return true;
}

bool CLumarexApp::canCloseFrame(CChildFrame& frame)
{
    if (m_closingWithoutPrompt || framesOf(frame.document()).size() > 1)
        return true;
    return SaveModified(frame.document());
}

void CLumarexApp::frameClosed(CChildFrame& frame)
{
    CLumarexDoc* doc = &frame.document();
    OpenSet* set = findSet(*doc);
    if (!set)
        return;
    set->ui->removeFrame(&frame);
    if (!set->ui->frames().isEmpty()) {
        updateTitles(*doc);
        return;
    }
    // The document outlives the window object and its panes, which may still paint.
    connect(
        &frame, &QObject::destroyed, this, [this, doc] { destroySet(doc); }, Qt::QueuedConnection);
    if (m_mainFrame && !m_mainFrame->activeChildFrame())
        m_mainFrame->applyTitleRule();
}

// --- commands

std::span<const CommandEntry<CLumarexApp>> CLumarexApp::commandTable()
{
    using E = CommandEntry<CLumarexApp>;
    static constexpr std::array table{
        E{cmd::New, [](CLumarexApp& a, int) { a.OnFileNew(); }, nullptr, "CLumarexApp::OnFileNew"},
        E{cmd::Open, [](CLumarexApp& a, int) { a.OnFileOpen(); }, nullptr,
          "CLumarexApp::OnFileOpen"},
        E{cmd::RecentFileFirst,
          [](CLumarexApp& a, int command) {
              const qsizetype i = command - cmd::RecentFileFirst;
              if (i < a.m_recent.entries().size())
                  a.OpenDocumentFile(a.m_recent.entries()[i]);
          },
          nullptr, "CLumarexApp::OnOpenRecentFile",
          cmd::RecentFileFirst + commands::kRecentFileCount - 1},
        E{cmd::Exit,
          [](CLumarexApp& a, int) {
              if (a.m_mainFrame)
                  a.m_mainFrame->close();
          },
          nullptr, "CLumarexApp::OnAppExit"},
        E{cmd::About,
          [](CLumarexApp& a, int) {
              CMyAbout box(a.m_mainFrame.get());
              fitToTitleAndContent(box);
              box.exec();
          },
          nullptr, "CLumarexApp::OnAppAbout"},
        E{cmd::HelpIndex, [](CLumarexApp& a, int) { a.openHelpTopic(HelpManual::contentsTopic()); },
          nullptr, "CLumarexApp::OnHelpIndex"},
        E{cmd::Help, [](CLumarexApp& a, int) { a.openHelpTopic(a.currentHelpTopic()); }, nullptr,
          "CLumarexApp::OnHelp"},
        E{cmd::ContextHelp, [](CLumarexApp& a, int) { a.m_helpMode->enter(); }, nullptr,
          "CLumarexApp::OnContextHelp"},
        E{cmd::PrintSetup,
          [](CLumarexApp& a, int) {
              if (a.m_mainFrame)
                  a.m_mainFrame->printing().OnFilePrintSetup();
          },
          nullptr, "CLumarexApp::OnFilePrintSetup"},
    };
    return table;
}

std::optional<BoundCommand> CLumarexApp::command(int command)
{
    return bindCommand(commandTable(), *this, command);
}

void CLumarexApp::notifyNotAvailable(const QString& what)
{
    showMessage(QStringLiteral("«%1»: эта функция пока недоступна.").arg(what), Buttons::Ok,
                MessageIcon::Information);
}

bool CLumarexApp::sendByMail(CLumarexDoc& doc)
{
    // The mail program reads the copy whenever it likes: copies go after a day.
    const QString scratch = mailScratchDirectory();
    removeStaleMailCopies(scratch, QDateTime::currentDateTime().addDays(-1));
    return OnFileSendMail(doc, *m_services, scratch);
}

QString CLumarexApp::mailScratchDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/mail");
}

void CLumarexApp::openHelpTopic(const QString& topic)
{
    const QUrl url = HelpManual::url(topic);
    if (!QFileInfo::exists(url.toLocalFile()) || !m_services->openUrl(url))
        showMessage(QStringLiteral("Failed to launch help."), Buttons::Ok, MessageIcon::Warning);
}

QString CLumarexApp::currentHelpTopic() const
{
    if (!m_mainFrame)
        return HelpManual::contentsTopic();
    if (CChildFrame* frame = m_mainFrame->activeChildFrame()) {
        if (CSetView* view = frame->activeView())
            return HelpManual::paneTopic(view == frame->finalPane());
    }
    return HelpManual::contentsTopic();
}

Answer CLumarexApp::showMessage(const QString& text, Buttons buttons, MessageIcon icon)
{
    return m_services->showMessage(m_mainFrame.get(), text, buttons, icon);
}

void CLumarexApp::redrawAfterScan(CLumarexDoc& doc)
{
    doc.ui().requestRedraw(doc.finalSet().isEmpty() ? Redraw::AllViews : Redraw::PreliminaryPane);
}

void CLumarexApp::addToDirectoryHistory(const QString& directory)
{
    if (!m_mainFrame)
        return;
    DirectoryBar* bar = m_mainFrame->directoryBar();
    QStringList items = bar->items();
    AddToDirectoryHistory(items, m_history, directory);
    bar->setItems(items);
}

} // namespace lmx

namespace lmx {

void CLumarexApp::resetPreliminaryPanes(CLumarexDoc& doc)
{
    for (CChildFrame* frame : framesOf(doc)) {
        if (auto* pane = qobject_cast<CPaneView*>(frame->preliminaryPane())) {
            pane->setCurrentIndex(0);
            pane->OnUpdate();
        }
    }
    if (m_mainFrame && m_mainFrame->activeChildFrame() &&
        &m_mainFrame->activeChildFrame()->document() == &doc)
        m_mainFrame->syncWithSet(doc);
}

// While thumbnails are made ahead, how far they are; no dialog, nothing to wait for.
void CLumarexApp::showThumbnailProgress()
{
    auto* label = new QLabel(m_mainFrame->statusBar());
    label->setObjectName(QStringLiteral("thumbnailProgress"));
    label->hide();
    m_mainFrame->statusBar()->addPermanentWidget(label);
    // The count is of thumbnails there are: a picture that failed or could not be written is
    // through, not made.
    ThumbnailCache* cache = m_thumbnailCache.get();
    QObject::connect(
        cache, &ThumbnailCache::prefetchProgress, label, [label, cache](int done, int total) {
            label->setVisible(total > 0 && done < total);
            label->setText(
                QStringLiteral("Эскизы: %1 из %2").arg(cache->prefetchMade()).arg(total));
        });
}

} // namespace lmx
