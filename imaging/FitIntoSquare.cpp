#include "imaging/FitIntoSquare.h"

#include <algorithm>

namespace lmx {

QRect FitIntoSquare(int width, int height, int side, int left, int top, bool stretch)
{
    if (width <= 0 || height <= 0)
        return QRect(left, top, 0, 0);
    // The ratio is held in single precision, the products and quotients are wider: 640 x 480
    // in a 200 square gives 149, not the 150 that float arithmetic would round to.
    const double ratio = double(float(width) / float(height));
    int drawnWidth = width;
    int drawnHeight = height;
    if (width < height) {
        if (height > side || stretch) {
            drawnHeight = side;
            drawnWidth = int(ratio * side);
        }
    } else if (width > side || stretch) {
        drawnWidth = side;
        drawnHeight = int(side / ratio);
    }
    const int x = side - drawnWidth >= 2 ? left + (side - drawnWidth) / 2 : left;
    const int y = side - drawnHeight >= 2 ? top + (side - drawnHeight) / 2 : top;
    return QRect(x, y, drawnWidth, drawnHeight);
}

QSize fittedSize(QSize full, int side)
{
    const QRect r = FitIntoSquare(full.width(), full.height(), side, 0, 0);
    return QSize(std::max(1, r.width()), std::max(1, r.height()));
}

} // namespace lmx
