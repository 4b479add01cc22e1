#pragma once

// What a screen reader and a keyboard user meet in a window: the accessible tree Qt hands to
// the desktop's accessibility bus, and the focus chain Tab walks. Header only: the support
// library itself links no widgets.

#include <QAbstractItemView>
#include <QAccessible>
#include <QButtonGroup>
#include <QRadioButton>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace lmx::test {

using namespace Qt::StringLiterals;

// How a problem names a node: its role, the class and object name of its widget.
inline QString describeAccessible(QAccessibleInterface* node)
{
    QString what = QString::number(int(node->role()), 16);
    if (QObject* object = node->object()) {
        what += u' ' + QLatin1StringView(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            what += u" \""_s + object->objectName() + u'"';
    }
    return u"role 0x"_s + what;
}

// Roles whose nodes the user operates: each needs a name to be told apart.
inline bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

// Every visible node under root without a role, and every control without a name: a control
// is a node of a control's role or an enabled widget that Tab reaches.
inline QStringList accessibilityProblems(QWidget& root)
{
    QStringList problems;
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&root);
    if (!top)
        return {u"no accessible interface for the window"_s};
    QList<QAccessibleInterface*> pending{top};
    QSet<QAccessibleInterface*> seen;
    while (!pending.isEmpty()) {
        QAccessibleInterface* node = pending.takeLast();
        if (!node || !node->isValid() || seen.contains(node) || node->state().invisible)
            continue;
        seen.insert(node);
        auto* widget = qobject_cast<QWidget*>(node->object());
        // Another window (a menu, a popup list) is walked on its own.
        if (widget && widget != &root && widget->isWindow())
            continue;
        const QAccessible::Role role = node->role();
        const bool tabStop =
            widget && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        if (role == QAccessible::NoRole)
            problems.append(describeAccessible(node) + u": no role"_s);
        else if ((isControlRole(role) || tabStop) &&
                 node->text(QAccessible::Name).trimmed().isEmpty())
            problems.append(describeAccessible(node) + u": no name"_s);
        // The cells of a table or tree are the data, read with their column's header.
        if (role == QAccessible::Table || role == QAccessible::Tree)
            continue;
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append(node->child(i));
    }
    return problems;
}

// The widgets of window that Tab must reach: visible, enabled, taking Tab focus, and not the
// inner editor a spin box or combo box hands its focus to.
inline QList<QWidget*> tabStops(QWidget& window)
{
    QList<QWidget*> stops;
    const QList<QWidget*> all = window.findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->window() != &window || !w->isVisibleTo(&window) || !w->isEnabled() ||
            (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        if (w->parentWidget() && w->parentWidget()->focusProxy() == w)
            continue;
        stops.append(w);
    }
    return stops;
}

// Presses Tab from the window's focus widget until the focus comes back to it; the tab stops
// it never reached, and a widget that keeps Tab to itself.
inline QStringList tabProblems(QWidget& window)
{
    const QList<QWidget*> stops = tabStops(window);
    if (stops.isEmpty())
        return {};
    QWidget* start = window.focusWidget();
    if (!start || !window.isAncestorOf(start)) {
        start = stops.first();
        start->setFocus(Qt::TabFocusReason);
        start = window.focusWidget();
    }
    if (!start)
        return {u"nothing takes the focus"_s};
    QSet<QWidget*> visited{start};
    QStringList problems;
    QWidget* previous = start;
    int unchanged = 0;
    // Item views walk their cells with Tab before they let it go.
    for (int press = 0; press < 2000; ++press) {
        QTest::keyClick(previous, Qt::Key_Tab);
        QWidget* now = window.focusWidget();
        if (!now)
            return {u"Tab lost the focus after %1"_s.arg(
                QLatin1StringView(previous->metaObject()->className()))};
        if (now == start)
            break;
        if (now == previous && !qobject_cast<QAbstractItemView*>(now)) {
            if (++unchanged == 3) {
                problems.append(u"Tab stays in %1 \"%2\""_s.arg(
                    QLatin1StringView(now->metaObject()->className()), now->objectName()));
                break;
            }
        } else {
            unchanged = 0;
        }
        visited.insert(now);
        previous = now;
    }
    // Tab enters a group of exclusive radio buttons at its checked one; the arrows move on.
    auto sameRadioGroup = [](QWidget* a, QWidget* b) {
        auto* ra = qobject_cast<QRadioButton*>(a);
        auto* rb = qobject_cast<QRadioButton*>(b);
        if (!ra || !rb)
            return false;
        if (ra->group() || rb->group())
            return ra->group() == rb->group();
        return ra->autoExclusive() && rb->autoExclusive() && a->parentWidget() == b->parentWidget();
    };
    for (QWidget* stop : stops) {
        bool reached = false;
        for (QWidget* v : std::as_const(visited))
            reached = reached || v == stop || stop->isAncestorOf(v) || sameRadioGroup(v, stop);
        if (!reached)
            problems.append(u"Tab never reaches %1 \"%2\""_s.arg(
                QLatin1StringView(stop->metaObject()->className()), stop->objectName()));
    }
    return problems;
}

} // namespace lmx::test
