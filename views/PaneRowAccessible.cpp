#include "views/PaneRowAccessible.h"

#include "views/CPaneView.h"

namespace lmx {

PaneRowAccessible::PaneRowAccessible(CPaneView* pane, qsizetype record)
    : m_pane(pane), m_record(record)
{}

bool PaneRowAccessible::isValid() const
{
    return m_pane && m_record >= 0 && m_record < m_pane->recordCount();
}

QWindow* PaneRowAccessible::window() const
{
    return m_pane ? m_pane->window()->windowHandle() : nullptr;
}

QAccessibleInterface* PaneRowAccessible::parent() const
{
    return m_pane ? QAccessible::queryAccessibleInterface(m_pane.data()) : nullptr;
}

QString PaneRowAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !isValid())
        return {};
    return m_pane->recordTexts(m_record).join(u"; ");
}

QRect PaneRowAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect local = m_pane->recordRect(m_record);
    if (local.isEmpty())
        return {};
    return QRect(m_pane->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State PaneRowAccessible::state() const
{
    QAccessible::State s;
    s.selectable = true;
    s.focusable = true;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    const pane::VisibleRange range = m_pane->visibleRecords();
    if (m_record < range.first || m_record >= range.end) {
        s.invisible = true;
        s.offscreen = true;
    }
    if (m_record == m_pane->currentIndex()) {
        s.selected = true;
        s.active = true;
        s.focused = m_pane->hasFocus();
    }
    return s;
}

} // namespace lmx
