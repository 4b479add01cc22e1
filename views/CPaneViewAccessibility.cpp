// What assistive technologies read of a pane: the records on screen and the current one.
#include "views/CPaneView.h"

#include "document/CLumarexDoc.h"

#include <QAccessible>
#include <QScrollBar>

namespace lmx {

qsizetype CPaneView::recordCount() const
{
    return ownSet().recordCount();
}

QStringList CPaneView::emptySetTexts() const
{
    QStringList texts;
    const auto lines = emptyLines();
    for (const TextLine& line : lines)
        texts.append(line.text);
    return texts;
}

pane::VisibleRange CPaneView::visibleRecords() const
{
    const qsizetype n = ownSet().recordCount();
    if (n == 0)
        return {};
    // From the pane's size now: a reader may ask before the pane was painted at that size.
    return pane::visibleRange(verticalScrollBar()->value(), pane::unitsPerImage(n),
                              pane::rowsThatFit(viewport()->height(), m_geometry), n);
}

QRect CPaneView::recordRect(qsizetype index) const
{
    const pane::VisibleRange range = visibleRecords();
    if (index < range.first || index >= range.end)
        return {};
    const int top = pane::rowTop(m_geometry, int(index - range.first));
    const pane::FrameCorners f = pane::selectionFrame(m_geometry, top, viewport()->width());
    return QRect(QPoint(f.left, f.top), QPoint(f.right, f.bottom))
        .translated(-horizontalScrollBar()->value(), 0);
}

void CPaneView::announceCurrent()
{
    if (!hasFocus() || ownSet().isEmpty() || m_current == m_announced)
        return;
    m_announced = m_current;
    const pane::VisibleRange range = visibleRecords();
    if (m_current < range.first || m_current >= range.end)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(int(m_current - range.first));
    QAccessible::updateAccessibility(&event);
}

} // namespace lmx
