/*
 * Paints the white square first and the picture over it, so whatever the fitted rectangle leaves
 * uncovered stays as a white margin.
 */
#include "imaging/PaintPreview.h"

#include "imaging/DecodedImage.h"
#include "imaging/FitIntoSquare.h"

#include <QPainter>

namespace lmx {

void paintPreview(QPainter& painter, const DecodedImage& image, int side, int left, int top)
{
    painter.fillRect(QRect(left, top, side, side), Qt::white);
    if (image.isEmpty())
        return;
    const QRect target = FitIntoSquare(image.width(), image.height(), side, left, top);
    image.draw(painter, target, QRect(0, 0, image.width(), image.height()));
}

} // namespace lmx
