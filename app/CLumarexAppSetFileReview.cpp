// Watching the file of each open set, and when to look whether another program changed it.
#include "app/CLumarexApp.h"

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/PrintController.h"
#include "document/CLumarexDoc.h"
#include "document/SetFileReview.h"
#include "document/SetFileWatcher.h"

#include <QApplication>

namespace lmx {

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

} // namespace lmx
