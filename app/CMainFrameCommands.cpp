// Routing a command to the first that answers it (the active pane, its set, its window, this
// frame, the program), the state of every command, and the frame's own window commands.
#include "app/CMainFrame.h"

#include "app/CChildFrame.h"
#include "app/CLumarexApp.h"
#include "app/CascadeLayout.h"
#include "app/DirectoryBar.h"
#include "app/DocumentCommands.h"
#include "app/PrintController.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "platform/CommandGuard.h"
#include "views/CSetView.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QToolBar>

#include <array>

namespace lmx {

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

} // namespace lmx
