#include "app/CChildFrame.h"

#include "app/CLumarexApp.h"
#include "app/CMainFrame.h"
#include "app/PaneFactory.h"
#include "app/PaneSplitter.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "views/CSetView.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMenu>

#include <algorithm>
#include <array>

namespace lmx {

int preliminaryPaneWidth(int screenWidth)
{
    // The two limits meet at 975 pixels: 1920 gives 768, and 900 gives 390 rather than 360.
    return std::max(screenWidth * 4 / 10, 390);
}

CChildFrame::CChildFrame(CLumarexApp& app, CLumarexDoc& doc, const PaneFactory& panes,
                         int screenWidth)
    : m_app(app), m_doc(doc)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/icons/lumarex-set.svg")));
    m_splitter = new PaneSplitter(this);
    m_preliminary = panes.preliminary(doc, m_splitter);
    m_final = panes.final(doc, m_splitter);
    m_splitter->addWidget(m_preliminary);
    m_splitter->addWidget(m_final);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->giveLeftWidth(preliminaryPaneWidth(screenWidth));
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
        connect(pane, &CSetView::commandStatesChanged, this, [this] {
            if (CMainFrame* main = m_app.mainFrame())
                main->scheduleCommandStates();
        });
        connect(
            pane, &CSetView::preliminaryDirectoryChanged, this,
            [this](CSetView*, bool addToHistory) { onPreliminaryDirectoryChanged(addToHistory); });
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

std::span<const CommandEntry<CChildFrame>> CChildFrame::commandTable()
{
    using E = CommandEntry<CChildFrame>;
    static constexpr std::array table{
        E{cmd::NextPane, [](CChildFrame& f, int) { f.onNextPane(); }, nullptr,
          "CChildFrame::OnNextPane"},
        E{cmd::PrevPane, [](CChildFrame& f, int) { f.onNextPane(); }, nullptr,
          "CChildFrame::OnPrevPane"},
    };
    return table;
}

std::optional<BoundCommand> CChildFrame::command(int command)
{
    return bindCommand(commandTable(), *this, command);
}

void CChildFrame::onNextPane()
{
    // Two panes: the next and the previous one are the same.
    CSetView* target = m_active == m_preliminary ? m_final : m_preliminary;
    target->setFocus(Qt::TabFocusReason);
    // Marks the pane active even if the focus request does not take effect.
    setActiveView(target);
}

void CChildFrame::onPreliminaryDirectoryChanged(bool addToHistory)
{
    // Every window of the set starts its preliminary pane over; the shared bar follows.
    m_app.resetPreliminaryPanes(m_doc);
    if (addToHistory)
        m_app.addToDirectoryHistory(m_doc.currentDirectory());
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
    // The application is told after the base class has accepted the event, while this object still
    // exists.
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
    // States are refreshed before the menu opens, since the pane was made active just above.
    main->updateCommandStates();
    menu->exec(globalPos);
}

} // namespace lmx
