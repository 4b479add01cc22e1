/*
 * Shows three keyboard lock states as small framed labels, enabled when the lock is on and greyed
 * when it is off. The constructor decides once whether the states can be read; if so, a timer
 * calls refresh() every 300 ms, otherwise the widget is hidden and no timer runs.
 */
#include "app/LockIndicators.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>

#ifdef LUMAREX_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace lmx {
namespace {

#ifdef LUMAREX_HAVE_X11
// Null unless Qt runs on its xcb plugin, since other platforms have no X connection to hand out.
// Qt owns the display, so it must not be closed here.
Display* x11Display()
{
    if (QGuiApplication::platformName() != u"xcb")
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}
#endif

QLabel* pane(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 8);
    return label;
}

} // namespace

LockIndicators::LockIndicators(QWidget* parent)
    : QWidget(parent), m_caps(pane(QStringLiteral("CAP"), this)),
      m_num(pane(QStringLiteral("NUM"), this)), m_scroll(pane(QStringLiteral("SCRL"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_caps);
    layout->addWidget(m_num);
    layout->addWidget(m_scroll);
#ifdef LUMAREX_HAVE_X11
    m_readable = x11Display() != nullptr;
#endif
    setVisible(m_readable);
    if (m_readable) {
        m_poll.setInterval(300);
        connect(&m_poll, &QTimer::timeout, this, &LockIndicators::refresh);
        m_poll.start();
        // Sets the real states at once; otherwise the labels would look lit until the first
        // timeout.
        refresh();
    }
}

void LockIndicators::refresh()
{
#ifdef LUMAREX_HAVE_X11
    Display* display = x11Display();
    if (!display)
        return;
    // Interning is a round trip to the server: once per name.
    static const Atom names[3] = {XInternAtom(display, "Caps Lock", True),
                                  XInternAtom(display, "Num Lock", True),
                                  XInternAtom(display, "Scroll Lock", True)};
    // With True as its last argument XInternAtom does not create names, so a name unknown to the
    // server gives None. That case and a failed query both count as off.
    auto lit = [display](Atom atom) {
        Bool on = False;
        if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            return false;
        return on == True;
    };
    m_caps->setEnabled(lit(names[0]));
    m_num->setEnabled(lit(names[1]));
    m_scroll->setEnabled(lit(names[2]));
#endif
}

} // namespace lmx
