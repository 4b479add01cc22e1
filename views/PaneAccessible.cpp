#include "views/PaneAccessible.h"

#include "views/CPaneView.h"
#include "views/PaneRowAccessible.h"

#include <QScrollBar>

namespace lmx {

namespace {

QAccessibleInterface* paneFactory(const QString& className, QObject* object)
{
    if (className != QLatin1StringView(CPaneView::staticMetaObject.className()))
        return nullptr;
    auto* pane = qobject_cast<CPaneView*>(object);
    return pane ? new PaneAccessible(pane) : nullptr;
}

} // namespace

PaneAccessible::PaneAccessible(CPaneView* pane) : QAccessibleWidget(pane, QAccessible::List) {}

PaneAccessible::~PaneAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
}

void PaneAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(paneFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

CPaneView* PaneAccessible::pane() const
{
    return static_cast<CPaneView*>(widget());
}

QList<QWidget*> PaneAccessible::scrollBars() const
{
    QList<QWidget*> bars;
    for (QScrollBar* bar : {pane()->verticalScrollBar(), pane()->horizontalScrollBar()}) {
        if (bar->isVisible())
            bars.append(bar);
    }
    return bars;
}

QString PaneAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description && pane()->recordCount() == 0)
        return pane()->emptySetTexts().join(u' ');
    return QAccessibleWidget::text(t);
}

int PaneAccessible::childCount() const
{
    const pane::VisibleRange range = pane()->visibleRecords();
    return int(range.end - range.first) + int(scrollBars().size());
}

QAccessibleInterface* PaneAccessible::row(qsizetype record) const
{
    const pane::VisibleRange range = pane()->visibleRecords();
    // Scrolling through a large set leaves no trail of interfaces behind.
    if (m_rows.size() > 4 * (range.end - range.first) + 16) {
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            if (it.key() < range.first || it.key() >= range.end) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = m_rows.erase(it);
            } else {
                ++it;
            }
        }
    }
    auto it = m_rows.constFind(record);
    if (it != m_rows.cend())
        return QAccessible::accessibleInterface(it.value());
    auto* item = new PaneRowAccessible(pane(), record);
    m_rows.insert(record, QAccessible::registerAccessibleInterface(item));
    return item;
}

QAccessibleInterface* PaneAccessible::child(int index) const
{
    if (index < 0)
        return nullptr;
    const pane::VisibleRange range = pane()->visibleRecords();
    const qsizetype rows = range.end - range.first;
    if (index < rows)
        return row(range.first + index);
    const QList<QWidget*> bars = scrollBars();
    const qsizetype bar = index - rows;
    return bar < bars.size() ? QAccessible::queryAccessibleInterface(bars.at(bar)) : nullptr;
}

int PaneAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    const pane::VisibleRange range = pane()->visibleRecords();
    if (const auto* item = dynamic_cast<const PaneRowAccessible*>(child)) {
        const qsizetype record = item->record();
        return record >= range.first && record < range.end ? int(record - range.first) : -1;
    }
    const int bar = int(scrollBars().indexOf(qobject_cast<QWidget*>(child->object())));
    return bar < 0 ? -1 : int(range.end - range.first) + bar;
}

QAccessibleInterface* PaneAccessible::childAt(int x, int y) const
{
    for (int i = 0, n = childCount(); i < n; ++i) {
        QAccessibleInterface* c = child(i);
        if (c && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}

} // namespace lmx
