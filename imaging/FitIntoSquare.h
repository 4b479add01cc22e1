#pragma once

#include <QRect>

namespace lmx {

// Where a w x h picture is drawn in the side x side square at (left, top): reduced to the
// square keeping its proportions (single-precision ratio, truncated), never enlarged unless
// `stretch` asks for it, and centred only when at least 2 pixels remain on that axis.
// The result may be 0 pixels wide or high (a 1000 x 3 picture in a 150 square).
QRect FitIntoSquare(int width, int height, int side, int left, int top, bool stretch = false);

// The size FitIntoSquare gives, each side at least 1 pixel.
QSize fittedSize(QSize full, int side);

} // namespace lmx
