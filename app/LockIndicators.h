#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace lmx {

// The Caps Lock, Num Lock and Scroll Lock panes of the status bar. Qt cannot read the lock
// states, so they come from the X server's keyboard extension; where that is not available
// (Wayland, offscreen) the panes stay hidden.
class LockIndicators : public QWidget
{
    Q_OBJECT
public:
    explicit LockIndicators(QWidget* parent = nullptr);

    // Whether the platform tells the lock states.
    bool isReadable() const { return m_readable; }

private:
    void refresh();

    QLabel* m_caps;
    QLabel* m_num;
    QLabel* m_scroll;
    QTimer m_poll;
    bool m_readable = false;
};

} // namespace lmx
