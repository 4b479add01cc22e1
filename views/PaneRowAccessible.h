#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace lmx {

class CPaneView;

// One record of a pane as assistive technologies see it: a list item named with the
// picture's name and the texts the pane shows beside it. It stays valid while its record
// exists; off screen it reports itself invisible.
class PaneRowAccessible : public QAccessibleInterface
{
public:
    PaneRowAccessible(CPaneView* pane, qsizetype record);

    qsizetype record() const { return m_record; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    QPointer<CPaneView> m_pane;
    qsizetype m_record;
};

} // namespace lmx
