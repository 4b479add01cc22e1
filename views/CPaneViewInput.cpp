// Moving the current record of a pane: navigation keys, Tab to the other pane and selecting
// with the mouse.
#include "views/CPaneView.h"

#include "document/CLumarexDoc.h"
#include "views/ViewServices.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace lmx {

std::optional<pane::NavKey> CPaneView::navKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageUp:
        return pane::NavKey::PageUp;
    case Qt::Key_PageDown:
        return pane::NavKey::PageDown;
    case Qt::Key_Home:
        return pane::NavKey::Home;
    case Qt::Key_End:
        return pane::NavKey::End;
    case Qt::Key_Up:
        return pane::NavKey::Up;
    case Qt::Key_Down:
        return pane::NavKey::Down;
    default:
        return std::nullopt;
    }
}

void CPaneView::selectionFrameChanged()
{
    m_frameChanged = true;
    viewport()->update();
}

void CPaneView::navigate(pane::NavKey key)
{
    const qsizetype n = ownSet().recordCount();
    if (n == 0)
        return;
    updateLayout();
    m_current = pane::navigate(key, m_current, n, m_rows);
    if (key == pane::NavKey::Home) {
        scrollToTop();
        selectionFrameChanged();
    } else if (pane::outsideVisibleRows(m_current, m_first, m_rows)) {
        scrollToRecord(m_current);
    } else {
        selectionFrameChanged();
    }
    m_previous = m_current;
    Q_EMIT commandStatesChanged();
}

bool CPaneView::selectAt(const QPoint& pos)
{
    const qsizetype n = ownSet().recordCount();
    if (n == 0)
        return false;
    updateLayout();
    const int row = pane::rowUnderPoint(pos.y(), m_geometry, m_rows - 1);
    if (row < 0)
        return false;
    const qsizetype candidate = m_first + row;
    if (candidate >= n)
        return false;
    m_current = candidate;
    selectionFrameChanged();
    runPreviewTrigger();
    m_previous = m_current;
    Q_EMIT commandStatesChanged();
    return true;
}

void CPaneView::keyPressEvent(QKeyEvent* event)
{
    if (handleKeyPress(event))
        return;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!isBusy() && !m_services.drag.inProgress) {
            if (CPaneView* other = otherPane())
                other->setFocus(Qt::TabFocusReason);
        }
        return;
    case Qt::Key_Escape:
        m_services.drag.inProgress = false;
        return;
    case Qt::Key_Left:
        scrollHorizontally(-pane::kLineStepX);
        return;
    case Qt::Key_Right:
        scrollHorizontally(pane::kLineStepX);
        return;
    default:
        break;
    }
    if (const auto key = navKey(event->key())) {
        navigate(*key);
        return;
    }
    event->ignore();
}

void CPaneView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat() || !navKey(event->key())) {
        event->ignore();
        return;
    }
    if (!ownSet().isEmpty())
        handleNavigationRelease();
}

void CPaneView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button selects; the others are swallowed.
    event->accept();
}

void CPaneView::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT contextMenuRequested(this, event->globalPos());
}

} // namespace lmx
