#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace lmx {

class CPaneView;

// A pane as assistive technologies see it: a list whose items are the records on screen
// (PaneRowAccessible), the current one selected, followed by the pane's scroll bars. While
// the set is empty the list's description is the text the pane shows.
class PaneAccessible : public QAccessibleWidget
{
public:
    explicit PaneAccessible(CPaneView* pane);
    ~PaneAccessible() override;

    // Makes every pane answer with this interface; once per program, any number of calls.
    static void installFactory();

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    CPaneView* pane() const;
    QList<QWidget*> scrollBars() const;
    QAccessibleInterface* row(qsizetype record) const;

    // Records handed out, by record index: each registered once, dropped when far off screen.
    mutable QHash<qsizetype, QAccessible::Id> m_rows;
};

} // namespace lmx
