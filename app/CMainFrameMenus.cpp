// The menus of the main window: one action per command, the menu bars with and without a set
// window, the recent files, the window list and the keys that open them.
#include "app/CMainFrame.h"

#include "app/CLumarexApp.h"
#include "app/DirectoryBar.h"
#include "document/CommandIds.h"
#include "platform/FileNameBytes.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace lmx {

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

} // namespace lmx
