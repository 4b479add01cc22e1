#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace lmx {

// The help keys where the main window's shortcuts do not reach, and the help mode of
// Shift+F1: F1 in an open dialog opens the dialog's topic; in help mode the cursor is the help
// cursor until the next click, which opens the topic of the item clicked, or Esc.
class HelpMode : public QObject
{
    Q_OBJECT
public:
    using TopicOpener = std::function<void(const QString& topic)>;

    explicit HelpMode(TopicOpener opener, QObject* parent = nullptr);
    ~HelpMode() override;

    void enter();
    void leave();
    bool isActive() const { return m_active; }

    // The topic of a widget: a menu item or toolbar button by its command, a pane, the
    // directory bar, the status bar, a dialog; the contents for anything else.
    static QString topicOf(QWidget* widget, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TopicOpener m_open;
    bool m_active = false;
};

} // namespace lmx
