// What the focus entering and leaving a pane changes: the active pane and its selection
// frame.
#include "views/CPaneView.h"

#include "document/CLumarexDoc.h"

#include <QFocusEvent>

namespace lmx {

namespace {

// A menu opening takes no focus from the pane on the desktop the catalogue came from: the
// frame stays and the pane does not count as newly focused when the menu closes.
bool isMenuFocusChange(const QFocusEvent* event)
{
    return event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason;
}

} // namespace

void CPaneView::focusInEvent(QFocusEvent* event)
{
    CSetView::focusInEvent(event);
    if (isMenuFocusChange(event) && !m_frameHidden)
        return;
    document().setActivePane(m_side == Side::Preliminary ? 1 : 0);
    m_frameHidden = false;
    selectionFrameChanged();
    if (CPaneView* other = otherPane())
        other->viewport()->update();
    document().UpdateStatusText();
    m_announced = -1;
    announceCurrent();
    Q_EMIT focusReceived(this);
}

void CPaneView::focusOutEvent(QFocusEvent* event)
{
    CSetView::focusOutEvent(event);
    if (!m_modal && !isMenuFocusChange(event)) {
        m_frameHidden = true;
        viewport()->update();
    }
}

bool CPaneView::focusNextPrevChild(bool)
{
    // Tab belongs to the panes: it moves between the two of one window (keyPressEvent).
    return false;
}

} // namespace lmx
