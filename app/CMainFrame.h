#pragma once

#include "app/CommandTable.h"
#include "platform/CommandMap.h"

#include <QHash>
#include <QMainWindow>
#include <QTimer>

#include <optional>

class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace lmx {

class CChildFrame;
class CLumarexApp;
class CLumarexDoc;
class CSetView;
class DirectoryBar;
class LockIndicators;
class PrintController;

// The main window: menus 129/128, the toolbar, the directory bar, the status bar and the MDI
// area of the set windows. It holds the command table's actions and routes every command
// along active pane, its document, its window, this frame and the application; the first
// layer whose table takes the command runs it and rules on its state, and a command no layer
// on the route takes is disabled.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMainFrame(CLumarexApp& app);
    ~CMainFrame() override;

    static constexpr int kToolBarBandWidth = 302;

    QAction* action(int command) const { return m_actions.value(command); }
    QMdiArea* mdiArea() const { return m_mdi; }
    // The printer of the program's run, the print commands and the print preview.
    PrintController& printing() const { return *m_printing; }
    CLumarexApp& app() const { return m_app; }
    DirectoryBar* directoryBar() const { return m_directoryBar; }
    QToolBar* toolBar() const { return m_toolBar; }
    QToolBar* directoryToolBar() const { return m_directoryToolBar; }
    QMenu* leftPaneMenu() const { return m_leftPaneMenu; }
    QMenu* rightPaneMenu() const { return m_rightPaneMenu; }
    // The top-level menus shown now: 129 with a set open, 128 without.
    QList<QMenu*> currentMenus() const;
    QMenu* windowMenu() const { return m_windowMenu; }

    // Status pane 1: the set text.
    void setSetStatusText(const QString& text);
    QString setStatusText() const;
    // The note about the active set's file on disk; hidden when empty.
    void setFileNotice(const QString& text);
    // A passing message in the pane of "Ready" and the prompts; the next prompt or ten seconds
    // end it.
    void showOutcome(const QString& text);
    QString fileNotice() const;

    void addChildFrame(CChildFrame* frame);
    CChildFrame* activeChildFrame() const;
    QList<CChildFrame*> childFrames() const;

    // The commands this frame takes: the bars and the window arrangement.
    static std::span<const CommandEntry<CMainFrame>> commandTable();
    // The entry that takes the command on the route as it stands now; nullopt when no layer
    // on the route takes it.
    std::optional<BoundCommand> resolveCommand(int command);
    void routeCommand(int command);
    bool isCommandEnabled(int command);
    // Recomputes every action's state now.
    void updateCommandStates();
    // Recomputes them once the current event is done: for the signals of what the enabled
    // rules read (active window and pane, current entry, document changes, modal operations).
    void scheduleCommandStates();
    void updateMenuBar();
    void refreshRecentFiles();
    // The one title rule: "Galvero", then " - " and the active set window's title when one is
    // open. Also applied when the MDI area writes its own title for a maximised window.
    QString wantedTitle() const;
    void applyTitleRule();
    // Brings the shared bar and status pane in line with the set of a focused pane.
    void syncWithSet(const CLumarexDoc& doc);
    // The active set's directory, as if chosen with the directory bar's "..." button.
    void chooseDirectory(const QString& directory);
    // Files dropped from the desktop open as set files, each in its own window; false when
    // none of them is a local file.
    bool openDroppedFiles(const QList<QUrl>& urls);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createActions();
    QMenu* buildMenu(const MenuNode& node, QWidget* parent);
    void fillMenu(QMenu* menu, const QList<MenuNode>& nodes);
    void createToolBars();
    void createStatusBar();
    void createKeyboardAccess();
    void rebuildWindowList();
    void onSubWindowActivated();

    void onDirectoryItemChosen(const QString& text);
    void onDirectoryEnter(const QString& text);
    void scanFromBar(const QString& text, bool rememberDirectory);
    void cascadeWindows();
    void onDirectoryBrowse();

    CLumarexApp& m_app;
    QMdiArea* m_mdi = nullptr;
    QHash<int, QAction*> m_actions;
    QList<QAction*> m_recentActions;
    QList<QAction*> m_windowListActions;
    QAction* m_noRecentAction = nullptr;
    QList<QMenu*> m_setMenus;
    QList<QMenu*> m_noSetMenus;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_leftPaneMenu = nullptr;
    QMenu* m_rightPaneMenu = nullptr;
    bool m_showingSetMenus = false;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_directoryToolBar = nullptr;
    DirectoryBar* m_directoryBar = nullptr;
    QLabel* m_ready = nullptr;
    QLabel* m_setText = nullptr;
    QLabel* m_fileNotice = nullptr;
    LockIndicators* m_locks = nullptr;
    QTimer m_stateRefresh;
    PrintController* m_printing = nullptr;
};

} // namespace lmx
