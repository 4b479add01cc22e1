#include "app/PaneSplitter.h"

#include <QResizeEvent>

namespace lmx {

PaneSplitter::PaneSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    connect(this, &QSplitter::splitterMoved, this, [this] {
        if (m_adjusting || count() != 2)
            return;
        m_givenLeft = sizes().value(0);
        m_heldAt = width();
    });
}

void PaneSplitter::giveLeftWidth(int width)
{
    m_givenLeft = width;
    m_heldAt = 0;
    setSizes({width, 1});
}

void PaneSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    if (count() != 2 || m_givenLeft < 0 || width() <= 0)
        return;
    const int total = width() - handleWidth();
    // Until the window first has room for the given width, the splitter's own rule.
    if (m_heldAt == 0 && total <= m_givenLeft)
        return;
    int left = m_givenLeft;
    if (width() >= m_heldAt)
        m_heldAt = width();
    else
        left = int(qint64(m_givenLeft) * width() / m_heldAt);
    m_adjusting = true;
    setSizes({left, total - left});
    m_adjusting = false;
}

} // namespace lmx
