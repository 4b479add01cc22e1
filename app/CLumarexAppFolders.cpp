// The preliminary panes' folders: the shared history of the folder bar and the redraw after a
// folder was read.
#include "app/CLumarexApp.h"

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/DirectoryBar.h"
#include "app/DirectoryHistory.h"
#include "document/CLumarexDoc.h"
#include "views/CPaneView.h"

namespace lmx {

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

} // namespace lmx
