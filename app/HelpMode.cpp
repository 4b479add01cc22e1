#include "app/HelpMode.h"

#include "app/DirectoryBar.h"
#include "app/HelpManual.h"
#include "views/CPaneView.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace lmx {

// Installed on the application object, the filter sees events before the widgets they are meant
// for, dialogs included.
HelpMode::HelpMode(TopicOpener opener, QObject* parent) : QObject(parent), m_open(std::move(opener))
{
    qApp->installEventFilter(this);
}

HelpMode::~HelpMode()
{
    // Without this, destroying the object in mid-mode would leave the help cursor on the
    // application.
    leave();
    qApp->removeEventFilter(this);
}

void HelpMode::enter()
{
    // Override cursors form a stack. Entering twice would push two, and the single restore in
    // leave() would uncover the first one.
    if (m_active)
        return;
    m_active = true;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
}

void HelpMode::leave()
{
    if (!m_active)
        return;
    m_active = false;
    QApplication::restoreOverrideCursor();
}

// The innermost widget that yields a topic wins. A menu or button without a known command does not
// end the search: such a button in a toolbar gets the toolbar's topic from its parent.
QString HelpMode::topicOf(QWidget* widget, const QPoint& globalPos)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            const QAction* action = menu->actionAt(menu->mapFromGlobal(globalPos));
            // An action without data would convert to 0, so validity is tested before the number
            // is used.
            if (action && action->data().isValid()) {
                const QString topic = HelpManual::commandTopic(action->data().toInt());
                if (!topic.isEmpty())
                    return topic;
            }
        }
        if (auto* button = qobject_cast<QToolButton*>(w)) {
            if (const QAction* action = button->defaultAction();
                action && action->data().isValid()) {
                const QString topic = HelpManual::commandTopic(action->data().toInt());
                if (!topic.isEmpty())
                    return topic;
            }
        }
        if (auto* pane = qobject_cast<CPaneView*>(w))
            return HelpManual::paneTopic(pane->side() == CPaneView::Side::Final);
        if (qobject_cast<DirectoryBar*>(w))
            return HelpManual::directoryBarTopic();
        if (qobject_cast<QStatusBar*>(w))
            return HelpManual::statusBarTopic();
        if (qobject_cast<QToolBar*>(w))
            return HelpManual::toolbarTopic();
        if (auto* dialog = qobject_cast<QDialog*>(w))
            return HelpManual::dialogTopic(QString::fromLatin1(dialog->metaObject()->className()));
    }
    return HelpManual::contentsTopic();
}

bool HelpMode::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_active && key->key() == Qt::Key_Escape) {
            // An open menu closes first, as Esc always does; the next Esc ends help mode.
            if (QApplication::activePopupWidget())
                return false;
            leave();
            return true;
        }
        // An open menu takes the keys, so the main window's Shift+F1 never sees them: help
        // mode starts here, and the menu's items can be asked about.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::ShiftModifier &&
            qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            enter();
            return true;
        }
        // The main window's F1 does not reach into a dialog: the dialog's own topic.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                m_open(HelpManual::dialogTopic(
                    QString::fromLatin1(dialog->metaObject()->className())));
                return true;
            }
        }
        return false;
    }
    if (!m_active || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // A menu opens as usual so that its items can be asked about.
        if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget))
            return false;
        const QPoint globalPos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        leave();
        m_open(topicOf(widget, globalPos));
        return true;
    }
    if (type == QEvent::MouseButtonRelease && qobject_cast<QMenu*>(widget)) {
        auto* menu = static_cast<QMenu*>(widget);
        const QPoint globalPos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QAction* action = menu->actionAt(menu->mapFromGlobal(globalPos));
        if (!action || action->menu())
            return false;
        leave();
        const QString topic = topicOf(widget, globalPos);
        // Close the whole menu chain without running the command.
        for (QWidget* w = menu; w; w = w->parentWidget()) {
            if (auto* m = qobject_cast<QMenu*>(w))
                m->close();
        }
        m_open(topic);
        return true;
    }
    return false;
}

} // namespace lmx
