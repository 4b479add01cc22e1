#include "app/CascadeLayout.h"

#include <algorithm>

namespace lmx {

CascadeLayout cascadeLayout(QSize area, int count, int step)
{
    CascadeLayout layout;
    layout.step = std::max(step, 1);
    const int offsets = layout.step * std::max(count - 1, 0);
    const auto side = [offsets](int length) { return std::max(length - offsets, length * 2 / 3); };
    layout.size = QSize(side(area.width()), side(area.height()));
    layout.room = QSize(area.width() - layout.size.width(), area.height() - layout.size.height());
    return layout;
}

QPoint CascadeLayout::offset(int index) const
{
    // The same number of steps along both sides keeps every window on the diagonal.
    const int steps = std::min(room.width(), room.height()) / step + 1;
    const int at = (index % steps) * step;
    return {at, at};
}

} // namespace lmx
