#include "app/CMainFrame.h"

#include "app/CChildFrame.h"
#include "app/CLumarexApp.h"
#include "app/CascadeLayout.h"
#include "app/DirectoryBar.h"
#include "app/DirectoryHistory.h"
#include "app/DocumentCommands.h"
#include "app/LockIndicators.h"
#include "app/PrintController.h"
#include "app/ShellServices.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "platform/CommandGuard.h"
#include "platform/FileNameBytes.h"
#include "views/CSetView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>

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
    m_mdi->disconnect(this);
    for (QMdiSubWindow* window : m_mdi->subWindowList())
        window->disconnect(this);
}

void CMainFrame::createActions()
{
    for (const CommandInfo& info : commands::all()) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("cmd%1").arg(info.id));
        action->setData(info.id);
        action->setText(info.text);
        if (!info.prompt.isEmpty())
            action->setStatusTip(info.prompt);
        if (!info.tooltip.isEmpty())
            action->setToolTip(info.tooltip);
        action->setShortcuts(info.shortcuts);
        action->setCheckable(info.checkable);
        if (!info.fallbackIcon.isEmpty()) {
            const QIcon fallback(QStringLiteral(":/icons/%1.svg").arg(info.fallbackIcon));
            action->setIcon(info.themeIcon.isEmpty() ? fallback
                                                     : QIcon::fromTheme(info.themeIcon, fallback));
        }
        const int id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { routeCommand(id); });
        // Keys without a menu item still need a widget to be live.
        addAction(action);
        m_actions.insert(id, action);
        if (id >= cmd::RecentFileFirst && id <= cmd::RecentFileLast)
            m_recentActions.append(action);
    }
    m_noRecentAction = new QAction(QStringLiteral("Последние файлы"), this);
    m_noRecentAction->setEnabled(false);
}

QMenu* CMainFrame::buildMenu(const MenuNode& node, QWidget* parent)
{
    auto* menu = new QMenu(node.text, parent);
    fillMenu(menu, node.children);
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandStates);
    return menu;
}

void CMainFrame::fillMenu(QMenu* menu, const QList<MenuNode>& nodes)
{
    for (const MenuNode& node : nodes) {
        switch (node.kind) {
        case MenuNode::Kind::Command:
            menu->addAction(m_actions.value(node.id));
            break;
        case MenuNode::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuNode::Kind::Popup:
            menu->addMenu(buildMenu(node, menu));
            break;
        case MenuNode::Kind::RecentFiles:
            menu->addAction(m_noRecentAction);
            for (QAction* action : std::as_const(m_recentActions))
                menu->addAction(action);
            break;
        case MenuNode::Kind::WindowList:
            m_windowMenu = menu;
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::rebuildWindowList);
            break;
        }
    }
}

void CMainFrame::createToolBars()
{
    m_toolBar = new QToolBar(QStringLiteral("Панель инструментов"), this);
    m_toolBar->setObjectName(QStringLiteral("toolbar128"));
    m_toolBar->setIconSize(QSize(16, 16));
    for (int id : commands::toolbar()) {
        if (id == 0)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(m_actions.value(id));
    }
    // The toolbar's band: 302 pixels, and never narrower than its first button; buttons
    // that do not fit go behind the toolbar's extension arrow.
    m_toolBar->setMaximumWidth(kToolBarBandWidth);
    if (QWidget* first = m_toolBar->widgetForAction(m_toolBar->actions().value(0)))
        m_toolBar->setMinimumWidth(first->sizeHint().width());
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    m_directoryToolBar = new QToolBar(QStringLiteral("Панель выбора директории"), this);
    m_directoryToolBar->setObjectName(QStringLiteral("directoryBar128"));
    m_directoryBar = new DirectoryBar(m_directoryToolBar);
    m_directoryToolBar->addWidget(m_directoryBar);
    addToolBar(Qt::TopToolBarArea, m_directoryToolBar);
    // Qt's arrow for the buttons that do not fit has no text of its own.
    for (QToolBar* bar : {m_toolBar, m_directoryToolBar}) {
        if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            more->setAccessibleName(QStringLiteral("Другие кнопки панели"));
    }
    connect(m_directoryBar, &DirectoryBar::itemChosen, this, &CMainFrame::onDirectoryItemChosen);
    connect(m_directoryBar, &DirectoryBar::enterPressed, this, &CMainFrame::onDirectoryEnter);
    connect(m_directoryBar, &DirectoryBar::browseClicked, this, &CMainFrame::onDirectoryBrowse);
}

// The prompt of the hovered item replaces "Ready" in its own pane, which comes back after;
// the bar's temporary message would hide the pane and shift the set pane.
bool CMainFrame::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        m_ready->setText(tip.isEmpty() ? QStringLiteral("Ready") : tip);
        return true;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::StatusTip && qobject_cast<QMenu*>(watched) && m_ready) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        m_ready->setText(tip.isEmpty() ? QStringLiteral("Ready") : tip);
    }
    return QMainWindow::eventFilter(watched, event);
}

// The keys the desktop gives for what else only the pointer reaches: F10 opens the menus and
// Ctrl+L goes to the directory field (Tab in a pane only moves to the other pane).
void CMainFrame::createKeyboardAccess()
{
    auto* menus = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menus, &QShortcut::activated, this, [this] {
        const QList<QAction*> titles = menuBar()->actions();
        for (QAction* title : titles) {
            if (title->isVisible() && title->isEnabled()) {
                menuBar()->setActiveAction(title);
                return;
            }
        }
    });
    auto* directory = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(directory, &QShortcut::activated, this, [this] {
        QComboBox* field = m_directoryBar->combo();
        if (!field->isVisibleTo(this) || !field->isEnabled())
            return;
        field->setFocus(Qt::ShortcutFocusReason);
        field->lineEdit()->selectAll();
    });
}

void CMainFrame::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    m_ready = new QLabel(QStringLiteral("Ready"), bar);
    m_ready->setObjectName(QStringLiteral("statusPrompt"));
    bar->addWidget(m_ready, 1);
    // Popup menus are windows of their own: their prompts would never reach this frame.
    qApp->installEventFilter(this);
    m_fileNotice = new QLabel(bar);
    m_fileNotice->setObjectName(QStringLiteral("fileNotice"));
    QFont noticeFont = m_fileNotice->font();
    noticeFont.setBold(true);
    m_fileNotice->setFont(noticeFont);
    m_fileNotice->hide();
    // Beside the prompts, which give it room before the set text does.
    bar->addWidget(m_fileNotice);
    m_setText = new QLabel(bar);
    m_setText->setObjectName(QStringLiteral("statusPane1"));
    m_setText->setMinimumWidth(360);
    bar->addPermanentWidget(m_setText, 1);
    m_locks = new LockIndicators(bar);
    bar->addPermanentWidget(m_locks);
}

QList<QMenu*> CMainFrame::currentMenus() const
{
    return m_showingSetMenus ? m_setMenus : m_noSetMenus;
}

void CMainFrame::updateMenuBar()
{
    const bool wantSetMenus = !m_mdi->subWindowList().isEmpty();
    if (wantSetMenus == m_showingSetMenus && !menuBar()->actions().isEmpty())
        return;
    m_showingSetMenus = wantSetMenus;
    menuBar()->clear();
    for (QMenu* menu : currentMenus())
        menuBar()->addMenu(menu);
}

void CMainFrame::refreshRecentFiles()
{
    const QStringList& entries = m_app.recentFiles().entries();
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* action = m_recentActions[i];
        const bool used = i < entries.size();
        action->setVisible(used);
        if (used)
            action->setText(QStringLiteral("%1 %2").arg(i + 1).arg(displayedFileName(entries[i])));
    }
    m_noRecentAction->setVisible(entries.isEmpty());
}

void CMainFrame::rebuildWindowList()
{
    for (QAction* action : std::as_const(m_windowListActions)) {
        m_windowMenu->removeAction(action);
        delete action;
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions.append(m_windowMenu->addSeparator());
    int number = 1;
    for (QMdiSubWindow* window : windows) {
        QAction* action = m_windowMenu->addAction(
            QStringLiteral("%1 %2").arg(number++).arg(window->windowTitle()));
        // Only the active window carries a mark; the others carry no empty box.
        const bool active = window == m_mdi->activeSubWindow();
        action->setCheckable(active);
        action->setChecked(active);
        connect(action, &QAction::triggered, this,
                [this, window] { m_mdi->setActiveSubWindow(window); });
        m_windowListActions.append(action);
    }
}

void CMainFrame::setSetStatusText(const QString& text)
{
    m_setText->setText(text);
    // Whole, also where the note about the file takes room beside it.
    m_setText->setMinimumWidth(std::max(360, m_setText->sizeHint().width()));
}

QString CMainFrame::setStatusText() const
{
    return m_setText->text();
}

void CMainFrame::showOutcome(const QString& text)
{
    if (!m_ready)
        return;
    m_ready->setText(text);
    QTimer::singleShot(10000, m_ready, [label = m_ready, text] {
        if (label->text() == text)
            label->setText(QStringLiteral("Ready"));
    });
}

void CMainFrame::setFileNotice(const QString& text)
{
    m_fileNotice->setText(text);
    m_fileNotice->setVisible(!text.isEmpty());
}

QString CMainFrame::fileNotice() const
{
    return m_fileNotice->text();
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

std::optional<BoundCommand> CMainFrame::resolveCommand(int command)
{
    // While the print preview stands in for the set windows, only the print commands and the
    // two print settings dialogs stay; they go to the previewed set (the hidden windows have
    // no active one), and the preview follows what they change.
    if (m_printing->isPreviewShown()) {
        if (!PrintController::availableDuringPreview(command))
            return BoundCommand{"CMainFrame::OnPrintPreviewShown", false, {}};
        if (CLumarexDoc* doc = m_printing->previewedDocument()) {
            if (auto bound = documentCommand(m_app, *doc, command)) {
                PrintController* printing = m_printing;
                return BoundCommand{bound->handler, bound->enabled, [run = bound->run, printing] {
                                        run();
                                        printing->refreshPreview();
                                    }};
            }
        }
    }
    if (CChildFrame* frame = activeChildFrame()) {
        if (CSetView* view = frame->activeView()) {
            if (auto bound = view->command(command))
                return bound;
        }
        if (auto bound = documentCommand(m_app, frame->document(), command))
            return bound;
        if (auto bound = frame->command(command))
            return bound;
    }
    if (auto bound = bindCommand(commandTable(), *this, command))
        return bound;
    return m_app.command(command);
}

void CMainFrame::routeCommand(int command)
{
    const std::optional<BoundCommand> bound = resolveCommand(command);
    // A key or button of a disabled command does nothing, as its greyed item would.
    if (!bound || !bound->enabled)
        return;
    if (CChildFrame* frame = activeChildFrame()) {
        // An index outside a column abandons the command with the framework's report.
        runGuarded(frame->document().ui(), bound->run);
    } else {
        bound->run();
    }
    updateCommandStates();
}

bool CMainFrame::isCommandEnabled(int command)
{
    const std::optional<BoundCommand> bound = resolveCommand(command);
    return bound && bound->enabled;
}

void CMainFrame::updateCommandStates()
{
    m_stateRefresh.stop();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(isCommandEnabled(it.key()));
    // The bar acts on the active set: with none open it is off, so the user sees why.
    m_directoryBar->setEnabled(activeChildFrame() != nullptr);
    m_actions.value(cmd::ViewToolbar)->setChecked(!m_toolBar->isHidden());
    m_actions.value(cmd::ToggleDirectoryBar)->setChecked(!m_directoryToolBar->isHidden());
    m_actions.value(cmd::ViewStatusBar)->setChecked(!statusBar()->isHidden());
}

void CMainFrame::scheduleCommandStates()
{
    m_stateRefresh.start();
}

std::span<const CommandEntry<CMainFrame>> CMainFrame::commandTable()
{
    using E = CommandEntry<CMainFrame>;
    static constexpr auto windowsOpen = [](const CMainFrame& f) {
        return !f.m_mdi->subWindowList().isEmpty();
    };
    static constexpr std::array table{
        E{cmd::ViewToolbar,
          [](CMainFrame& f, int) { f.m_toolBar->setVisible(f.m_toolBar->isHidden()); }, nullptr,
          "CMainFrame::OnViewToolbar"},
        E{cmd::ToggleDirectoryBar,
          [](CMainFrame& f, int) {
              f.m_directoryToolBar->setVisible(f.m_directoryToolBar->isHidden());
          },
          nullptr, "CMainFrame::OnToggleDirectoryBar"},
        E{cmd::ViewStatusBar,
          [](CMainFrame& f, int) { f.statusBar()->setVisible(f.statusBar()->isHidden()); }, nullptr,
          "CMainFrame::OnViewStatusBar"},
        E{cmd::WindowNew,
          [](CMainFrame& f, int) {
              if (CChildFrame* frame = f.activeChildFrame())
                  f.m_app.newWindow(frame->document());
          },
          [](const CMainFrame& f) { return f.activeChildFrame() != nullptr; },
          "CMainFrame::OnWindowNew"},
        E{cmd::WindowCascade, [](CMainFrame& f, int) { f.cascadeWindows(); }, windowsOpen,
          "CMainFrame::OnWindowCascade"},
        E{cmd::WindowTile, [](CMainFrame& f, int) { f.m_mdi->tileSubWindows(); }, windowsOpen,
          "CMainFrame::OnWindowTile"},
        E{cmd::WindowArrange,
          [](CMainFrame& f, int) {
              // Minimised windows line up along the bottom when shown minimised again.
              for (QMdiSubWindow* window : f.m_mdi->subWindowList()) {
                  if (window->isMinimized())
                      window->showMinimized();
              }
          },
          windowsOpen, "CMainFrame::OnWindowArrange"},
    };
    return table;
}

void CMainFrame::cascadeWindows()
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_mdi->subWindowList(QMdiArea::StackingOrder)) {
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const QStyle* style = windows.first()->style();
    QStyleOptionTitleBar option;
    option.initFrom(windows.first());
    const int step =
        style->pixelMetric(QStyle::PM_TitleBarHeight, &option, windows.first()) +
        style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows.first());
    const CascadeLayout layout = cascadeLayout(area.size(), int(windows.size()), step);
    // Back to front, so that the active window ends on top, last in the cascade.
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        if (window->isMaximized())
            window->showNormal();
        window->setGeometry(QRect(area.topLeft() + layout.offset(i), layout.size));
        window->raise();
    }
}

void CMainFrame::onDirectoryItemChosen(const QString& text)
{
    scanFromBar(text, false);
}

void CMainFrame::onDirectoryEnter(const QString& text)
{
    scanFromBar(text, true);
}

void CMainFrame::scanFromBar(const QString& text, bool rememberDirectory)
{
    CChildFrame* frame = activeChildFrame();
    if (!frame)
        return;
    CLumarexDoc& doc = frame->document();
    scanDirectoryFromBar(doc, text);
    m_app.redrawAfterScan(doc);
    // A directory typed and entered joins the history; one picked from it is there already.
    if (rememberDirectory && !doc.preliminarySet().isEmpty())
        m_app.addToDirectoryHistory(doc.currentDirectory());
    syncWithSet(doc);
}

void CMainFrame::onDirectoryBrowse()
{
    CChildFrame* frame = activeChildFrame();
    if (!frame)
        return;
    const QString chosen = m_app.services().existingDirectory(
        this, QStringLiteral("Выберите директорию с изображениями:"));
    if (!chosen.isEmpty())
        chooseDirectory(chosen);
}

void CMainFrame::chooseDirectory(const QString& directory)
{
    CChildFrame* frame = activeChildFrame();
    if (!frame)
        return;
    CLumarexDoc& doc = frame->document();
    scanDirectoryFromBar(doc, directory);
    m_app.redrawAfterScan(doc);
    m_directoryBar->setEditText(displayedFileName(doc.currentDirectory()));
    m_app.addToDirectoryHistory(doc.currentDirectory());
    syncWithSet(doc);
}

QString CMainFrame::wantedTitle() const
{
    const CChildFrame* frame = activeChildFrame();
    return frame ? CLumarexApp::mainWindowTitle() + QStringLiteral(" - ") + frame->windowTitle()
                 : CLumarexApp::mainWindowTitle();
}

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

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_app.closeAllDocuments())
        event->accept();
    else
        event->ignore();
}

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
