#include "app/CMainFrame.h"

#include "app/CChildFrame.h"
#include "app/CLumarexApp.h"
#include "app/DirectoryBar.h"
#include "app/PrintController.h"
#include "document/CLumarexDoc.h"
#include "platform/FileNameBytes.h"
#include "views/CSetView.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTimer>

namespace lmx {

CMainFrame::CMainFrame(CLumarexApp& app) : m_app(app)
{
    setWindowTitle(CLumarexApp::mainWindowTitle());
    setWindowIcon(QIcon(QStringLiteral(":/icons/lumarex.svg")));
    setAcceptDrops(true);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &CMainFrame::onSubWindowActivated);
    m_printing = new PrintController(*this);

    createActions();
    for (const MenuNode& node : commands::setWindowMenu())
        m_setMenus.append(buildMenu(node, this));
    for (const MenuNode& node : commands::noSetMenu())
        m_noSetMenus.append(buildMenu(node, this));
    m_leftPaneMenu = buildMenu(commands::leftPaneMenu(), this);
    m_rightPaneMenu = buildMenu(commands::rightPaneMenu(), this);
    createToolBars();
    createStatusBar();
    createKeyboardAccess();
    updateMenuBar();
    refreshRecentFiles();

    // Many changes in one event (a command that filters and repaints) end in one refresh.
    m_stateRefresh.setSingleShot(true);
    m_stateRefresh.setInterval(0);
    connect(&m_stateRefresh, &QTimer::timeout, this, &CMainFrame::updateCommandStates);
}

CMainFrame::~CMainFrame()
{
    // The set windows go with the base classes; nothing of this class may answer them then.
    m_stateRefresh.stop();
    // Drops the subWindowActivated connection; a late activation would run onSubWindowActivated
    // and touch bars and labels that are being torn down.
    m_mdi->disconnect(this);
    // Drops the paneFocused and destroyed handlers that addChildFrame attached to each window.
    for (QMdiSubWindow* window : m_mdi->subWindowList())
        window->disconnect(this);
}

void CMainFrame::addChildFrame(CChildFrame* frame)
{
    m_mdi->addSubWindow(frame);
    updateMenuBar();
    frame->showMaximized();
    m_mdi->setActiveSubWindow(frame);
    frame->preliminaryPane()->setFocus(Qt::OtherFocusReason);
    connect(frame, &CChildFrame::paneFocused, this, [this, frame](CSetView*) {
        syncWithSet(frame->document());
        scheduleCommandStates();
    });
    connect(frame, &QObject::destroyed, this, [this] {
        // The area forgets the window only after this signal.
        QTimer::singleShot(0, this, [this] {
            updateMenuBar();
            updateCommandStates();
            if (!activeChildFrame()) {
                applyTitleRule();
                m_setText->clear();
                setFileNotice({});
                m_directoryBar->setEditText(DirectoryBar::noDirectoryText());
            }
        });
    });
    syncWithSet(frame->document());
    updateCommandStates();
}

CChildFrame* CMainFrame::activeChildFrame() const
{
    // The set window stays the active one while the program itself is not: behind a dialog
    // that has just closed, in the background, or with the frame hidden for a desktop print.
    return qobject_cast<CChildFrame*>(m_mdi->currentSubWindow());
}

QList<CChildFrame*> CMainFrame::childFrames() const
{
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* window : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* frame = qobject_cast<CChildFrame*>(window))
            frames.append(frame);
    }
    return frames;
}

// The signal's window argument is not used: it can be null when no window is active.
// activeChildFrame asks for the current window instead, so the bars keep showing that set.
void CMainFrame::onSubWindowActivated()
{
    if (CChildFrame* frame = activeChildFrame()) {
        syncWithSet(frame->document());
        m_app.frameActivated(*frame);
    }
    updateCommandStates();
}

void CMainFrame::syncWithSet(const CLumarexDoc& doc)
{
    m_directoryBar->setEditText(doc.currentDirectory().isEmpty()
                                    ? DirectoryBar::noDirectoryText()
                                    : displayedFileName(doc.currentDirectory()));
    setSetStatusText(doc.statusText());
    setFileNotice(doc.setFileWatch().notice);
}

// A set window titled "Set1" gives "Galvero - Set1"; with no set window the title is "Galvero".
QString CMainFrame::wantedTitle() const
{
    const CChildFrame* frame = activeChildFrame();
    return frame ? CLumarexApp::mainWindowTitle() + QStringLiteral(" - ") + frame->windowTitle()
                 : CLumarexApp::mainWindowTitle();
}

// setWindowTitle sends another WindowTitleChange, which leads back here through changeEvent. By
// then the title matches, so the chain ends after that one extra pass.
void CMainFrame::applyTitleRule()
{
    const QString wanted = wantedTitle();
    if (windowTitle() != wanted)
        setWindowTitle(wanted);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A maximised set window makes the area append " - [title]" to whatever title stands.
    if (event->type() == QEvent::WindowTitleChange && m_mdi)
        applyTitleRule();
    // Back from another program: its set file may have been written meanwhile, and network
    // file systems tell no watcher.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, [this] { m_app.mainWindowActivated(); });
}

// The application decides: when closeAllDocuments returns false, the event is ignored and the
// frame stays open.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_app.closeAllDocuments())
        event->accept();
    else
        event->ignore();
}

// Accepts any drag that carries URLs; whether they are local files is checked only at the drop, in
// openDroppedFiles.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    if (openDroppedFiles(event->mimeData()->urls()))
        event->acceptProposedAction();
}

// Keeps the local files and skips other URLs: one local path and one web address give one file to
// open. True means that there was something to open, not that opening succeeded, because the files
// are opened later from the event loop.
bool CMainFrame::openDroppedFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty())
        return false;
    activateWindow();
    // Opening may show message boxes: not inside the drop.
    QTimer::singleShot(0, this, [this, paths] {
        for (const QString& path : paths)
            m_app.OpenDocumentFile(path);
    });
    return true;
}

} // namespace lmx
