#include "app/CLumarexApp.h"

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/DirectoryHistory.h"
#include "app/HelpMode.h"
#include "app/PrintController.h"
#include "app/ShellServices.h"
#include "app/SingleInstance.h"
#include "app/WidgetUserInterface.h"
#include "dialogs/DialogFolders.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "document/SetFileWatcher.h"
#include "imaging/ThumbnailCache.h"
#include "platform/Clock.h"
#include "platform/ProfileStore.h"
#include "views/CacheThumbnailSource.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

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

// Sets m_closingWithoutPrompt so that windows closed on the way ask nothing, and detaches the
// shared DialogFolders from the store and the callback that are about to go.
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

// Writes the directory history back under the names it was loaded from, starting with Path1 for
// slot 0.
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
    // One failed set makes the result false but does not stop the others.
    bool all = true;
    for (const QString& path : paths) {
        CLumarexDoc* doc = OpenDocumentFile(path);
        if (!doc) {
            all = false;
            continue;
        }
        if (const QList<CChildFrame*> frames = framesOf(*doc); !frames.isEmpty())
            m_mainFrame->mdiArea()->setActiveSubWindow(frames.first());
        // Cleared before the command, so a print that does not get as far as reporting counts as
        // failed and the previous set's success is not carried over.
        m_mainFrame->printing().setLastPrintSucceeded(false);
        m_mainFrame->routeCommand(cmd::PrintDirect);
        all = m_mainFrame->printing().lastPrintSucceeded() && all;
        closeFramesOf(*doc);
    }
    return all;
}

Answer CLumarexApp::showMessage(const QString& text, Buttons buttons, MessageIcon icon)
{
    return m_services->showMessage(m_mainFrame.get(), text, buttons, icon);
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
