#pragma once

#include <QtGlobal>

#include <cmath>

namespace lmx {

// The side in device pixels at which something `side` logical pixels wide is sharp. A
// fractional ratio rounds up: a pixel short would be scaled up again.
inline int devicePixels(int side, qreal devicePixelRatio)
{
    if (!(devicePixelRatio > 1.0))
        return side;
    return int(std::ceil(side * devicePixelRatio - 1e-6));
}

} // namespace lmx
