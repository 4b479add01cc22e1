#pragma once

#include "app/DirectoryHistory.h"
#include "app/PaneFactory.h"
#include "app/RecentFileList.h"
#include "document/ProgramContext.h"
#include "document/ProgramDefaults.h"
#include "platform/CommandMap.h"
#include "platform/UserInterface.h"
#include "views/ViewServices.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace lmx {

class CacheThumbnailSource;
class CChildFrame;
class CLumarexDoc;
class CMainFrame;
class HelpMode;
class IClock;
class ProfileStore;
class SetFileWatcher;
class ShellServices;
class SingleInstance;
class ThumbnailCache;
class WidgetUserInterface;

// The program: the profile store with the directory history and the defaults of new sets,
// the open sets with their windows, the main frame, and start-up and exit.
class CLumarexApp : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Empty: the user's own settings.
        QString profileFile;
        // Null: message boxes and file dialogs of the desktop.
        ShellServices* services = nullptr;
        // Null: the system clock.
        const IClock* clock = nullptr;
        // Unset members: the program's panes.
        PaneFactory panes;
        // Hand a file to a running program and answer later launches.
        bool singleInstance = true;
        QString instanceName;
        // Runs on the program's printer when it is made; null: the system's default printer.
        std::function<void(QPrinter&)> preparePrinter;
        // Off: nothing tells of changes to the set files (as on a network file system), only
        // the look when a window becomes active.
        bool watchSetFiles = true;
    };

    explicit CLumarexApp(Options options);
    ~CLumarexApp() override;

    // Start-up; false when the program is to end at once with exitCode(). "--print FILE..."
    // (or "-p") prints each set on the printer without showing a window, and ends.
    bool InitInstance(const QStringList& arguments);
    int exitCode() const { return m_handedOver ? 0 : m_exitCode; }
    // Writes the directory history and the recent-file list back.
    void ExitInstance();
    // True when InitInstance gave its files to a running program.
    bool handedOver() const { return m_handedOver; }

    static QString applicationName() { return QStringLiteral("Lumarex"); }
    // The program's arguments, as --help prints them (main.cpp, before any display is opened).
    static const char* usage();
    static QString mainWindowTitle() { return QStringLiteral("Galvero"); }
    static QString documentBaseName() { return QStringLiteral("Lumarex"); }
    static QString colourDepthWarning()
    {
        return QStringLiteral("Рекомендуется увеличить цветовую палитру хотя бы до 16 разрядов.");
    }

    // --- sets and their windows
    CLumarexDoc* OnFileNew();
    void OnFileOpen();
    // Opens a set file in a window of its own, or shows the window it is already open in.
    CLumarexDoc* OpenDocumentFile(const QString& path);
    // A path from the command line or a second launch: a set file, or a folder that a new set
    // shows in its directory bar.
    bool openGivenPath(const QString& path);
    // "Save changes to %1?" for a modified set; false when the user cancelled.
    bool SaveModified(CLumarexDoc& doc);
    bool DoFileSave(CLumarexDoc& doc, bool askForPath);
    bool closeDocument(CLumarexDoc& doc);
    bool closeAllDocuments();
    CChildFrame* newWindow(CLumarexDoc& doc);
    QList<CLumarexDoc*> documents() const;
    QList<CChildFrame*> framesOf(const CLumarexDoc& doc) const;

    // --- what the frames ask of the application
    bool canCloseFrame(CChildFrame& frame);
    void frameClosed(CChildFrame& frame);
    void frameActivated(CChildFrame& frame);
    // The program's window became the active one: a look at the active set's file.
    void mainWindowActivated();
    // A look at the set file on disk (ReviewSetFileOnDisk) when the set's window is the
    // active one and nothing modal is running; otherwise when its window becomes active.
    void reviewSetFile(CLumarexDoc& doc);
    // The commands the application takes: new, open, the recent files, exit, print setup.
    static std::span<const CommandEntry<CLumarexApp>> commandTable();
    std::optional<BoundCommand> command(int command);
    void notifyNotAvailable(const QString& what);
    // Command 57612 for a set; the copies it sends live in mailScratchDirectory().
    bool sendByMail(CLumarexDoc& doc);
    static QString mailScratchDirectory();
    // The manual's topic in the user's browser; F1's topic of the active pane.
    void openHelpTopic(const QString& topic);
    QString currentHelpTopic() const;
    HelpMode* helpMode() const { return m_helpMode.get(); }
    Answer showMessage(const QString& text, Buttons buttons, MessageIcon icon);
    void redrawAfterScan(CLumarexDoc& doc);
    void addToDirectoryHistory(const QString& directory);
    // After the preliminary set was replaced or cleared: back to its first entry.
    void resetPreliminaryPanes(CLumarexDoc& doc);
    ViewServices& viewServices() { return m_viewServices; }

    CMainFrame* mainFrame() const { return m_mainFrame.get(); }
    ThumbnailCache& thumbnailCache() const { return *m_thumbnailCache; }
    ShellServices& services() const { return *m_services; }
    ProgramContext& context() { return m_context; }
    ProfileStore& store() const { return *m_store; }
    DirectoryHistory& directoryHistory() { return m_history; }
    RecentFileList& recentFiles() { return m_recent; }

private:
    void showThumbnailProgress();
    struct OpenSet
    {
        std::unique_ptr<WidgetUserInterface> ui;
        std::unique_ptr<CLumarexDoc> doc;
        std::unique_ptr<SetFileWatcher> watcher;
    };

    OpenSet* findSet(const CLumarexDoc& doc) const;
    OpenSet& createSet();
    void destroySet(CLumarexDoc* doc);
    CChildFrame* createFrame(OpenSet& set);
    void updateTitles(const CLumarexDoc& doc);
    void closeFramesOf(CLumarexDoc& doc);
    void openHandedFiles(const QStringList& paths);
    void watchSetFile(CLumarexDoc& doc);
    // The other set whose file `path` names; null when none.
    CLumarexDoc* setOpenAt(const QString& path, const CLumarexDoc* besides) const;
    bool printFromShell(const QStringList& paths);

    Options m_options;
    std::unique_ptr<ShellServices> m_ownServices;
    ShellServices* m_services = nullptr;
    std::unique_ptr<IClock> m_ownClock;
    std::unique_ptr<ProfileStore> m_store;
    ProgramDefaults m_defaults;
    ProgramContext m_context;
    DirectoryHistory m_history;
    RecentFileList m_recent;
    std::unique_ptr<ThumbnailCache> m_thumbnailCache;
    std::unique_ptr<CacheThumbnailSource> m_thumbnailSource;
    ViewServices m_viewServices;
    std::vector<std::unique_ptr<OpenSet>> m_sets;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<HelpMode> m_helpMode;
    int m_untitledCount = 0;
    bool m_closingWithoutPrompt = false;
    bool m_handedOver = false;
    int m_exitCode = 1;
};

} // namespace lmx
