#include "app/CChildFrame.h"

#include "app/CLumarexApp.h"
#include "app/CMainFrame.h"
#include "app/PaneFactory.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "setops/Reform.h"
#include "setops/Scan.h"
#include "views/CSetView.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QSplitter>

#include <algorithm>

namespace lmx {

int preliminaryPaneWidth(int screenWidth)
{
    return std::max(screenWidth * 4 / 10, 390);
}

CChildFrame::CChildFrame(CLumarexApp& app, CLumarexDoc& doc, const PaneFactory& panes,
                         int screenWidth)
    : m_app(app), m_doc(doc)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/icons/lumarex-set.svg")));
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_preliminary = panes.preliminary(doc, m_splitter);
    m_final = panes.final(doc, m_splitter);
    m_splitter->addWidget(m_preliminary);
    m_splitter->addWidget(m_final);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    const int width = preliminaryPaneWidth(screenWidth);
    m_splitter->setSizes({width, std::max(screenWidth - width, 1)});
    setWidget(m_splitter);

    for (CSetView* pane : {m_preliminary, m_final}) {
        connect(pane, &CSetView::focusReceived, this,
                [this](CSetView* view) { setActiveView(view); });
        connect(pane, &CSetView::contextMenuRequested, this, &CChildFrame::showContextMenu);
        connect(pane, &CSetView::commandRequested, this, [this, pane](int command) {
            setActiveView(pane);
            if (CMainFrame* main = m_app.mainFrame())
                main->routeCommand(command);
        });
    }
    m_active = m_preliminary;

    // Whatever arranged the windows, the active one is shown maximised.
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
        if (!isMaximized())
            showMaximized();
    });
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::setActiveView(CSetView* view)
{
    m_active = view;
    Q_EMIT paneFocused(view);
}

bool CChildFrame::onCommand(int command)
{
    switch (command) {
    case cmd::ReformFromDirectory:
        if (ReformFromDirectory(m_doc)) {
            m_app.resetPreliminaryPanes(m_doc);
            m_app.addToDirectoryHistory(m_doc.currentDirectory());
        }
        return true;
    case cmd::ClearPreliminary:
        ClearPreliminary(m_doc);
        m_app.resetPreliminaryPanes(m_doc);
        return true;
    case cmd::NextPane:
    case cmd::PrevPane:
        break;
    default:
        return false;
    }
    // Two panes: the next and the previous one are the same.
    CSetView* target = m_active == m_preliminary ? m_final : m_preliminary;
    target->setFocus(Qt::TabFocusReason);
    setActiveView(target);
    return true;
}

std::optional<bool> CChildFrame::commandEnabled(int command) const
{
    switch (command) {
    case cmd::NextPane:
    case cmd::PrevPane:
    case cmd::ReformFromDirectory:
    case cmd::ClearPreliminary:
        return true;
    default:
        break;
    }
    return std::nullopt;
}

void CChildFrame::updateTitle(int windowNumber, int windowCount)
{
    const QString title = m_doc.title();
    setWindowTitle(windowCount > 1 ? QStringLiteral("%1:%2").arg(title).arg(windowNumber) : title);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!m_app.canCloseFrame(*this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        m_app.frameClosed(*this);
}

void CChildFrame::showContextMenu(CSetView* pane, const QPoint& globalPos)
{
    if (!pane->hasFocus())
        pane->setFocus(Qt::MouseFocusReason);
    setActiveView(pane);
    CMainFrame* main = m_app.mainFrame();
    if (!main)
        return;
    QMenu* menu = pane == m_preliminary ? main->leftPaneMenu() : main->rightPaneMenu();
    main->updateCommandStates();
    menu->exec(globalPos);
}

} // namespace lmx
