// The open sets and their windows: creating, opening, finding, titling and closing them.
#include "app/CLumarexApp.h"

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/DirectoryBar.h"
#include "app/DirectoryHistory.h"
#include "app/PrintController.h"
#include "app/ShellServices.h"
#include "app/WidgetUserInterface.h"
#include "document/CLumarexDoc.h"
#include "document/SetFileWatcher.h"
#include "platform/FileByPath.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QTimer>

namespace lmx {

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

} // namespace lmx
