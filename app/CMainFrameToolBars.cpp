// The two toolbars: the command buttons, and the folder bar whose choices read a folder into
// the active set.
#include "app/CMainFrame.h"

#include "app/CChildFrame.h"
#include "app/CLumarexApp.h"
#include "app/DirectoryBar.h"
#include "app/DocumentCommands.h"
#include "app/ShellServices.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "platform/FileNameBytes.h"

#include <QToolBar>
#include <QToolButton>

namespace lmx {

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

} // namespace lmx
