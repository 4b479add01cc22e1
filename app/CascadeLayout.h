#pragma once

#include <QPoint>
#include <QSize>

namespace lmx {

// Where "Каскадом" puts the set windows: each one a title bar lower and further right than the
// one behind it, all of one size, as large as the area leaves with every offset, but never less
// than two thirds of the area either way; when the offsets would run past that, the cascade
// starts again at the corner.
struct CascadeLayout
{
    QSize size;
    QSize room; // how far a window can move before it leaves the area
    int step = 0;

    QPoint offset(int index) const;
};

CascadeLayout cascadeLayout(QSize area, int count, int step);

} // namespace lmx
