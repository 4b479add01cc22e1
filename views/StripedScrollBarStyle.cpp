#include "views/StripedScrollBarStyle.h"

#include <QPaintDevice>
#include <QPainter>
#include <QStyleOptionComplex>

#include <cmath>

namespace lmx {

namespace {

// Below the raster engine's threshold for handing a fill to its threads, with room for the
// rows an antialiased edge adds.
constexpr int kBandRows = 64;

} // namespace

void StripedScrollBarStyle::drawComplexControl(ComplexControl control,
                                               const QStyleOptionComplex* option, QPainter* painter,
                                               const QWidget* widget) const
{
    const QRect area = option ? option->rect : QRect();
    if (control != CC_ScrollBar || area.height() <= kBandRows || !painter || !painter->device() ||
        painter->worldTransform().type() > QTransform::TxTranslate) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Each band drawn whole into an image of its own and copied: the style's own clips stay
    // inside the band, and the copy of so few rows stays on this thread too.
    const qreal ratio = painter->device()->devicePixelRatioF();
    for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
        const QRect band(area.left(), top, area.width(),
                         std::min(kBandRows, area.bottom() + 1 - top));
        QImage image(
            QSize(int(std::ceil(band.width() * ratio)), int(std::ceil(band.height() * ratio))),
            QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return;
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            // The state a widget's painter starts with, which styles draw with unset.
            QPainter bandPainter(&image);
            bandPainter.setRenderHints(painter->renderHints());
            bandPainter.setFont(painter->font());
            bandPainter.setPen(painter->pen());
            bandPainter.setBrush(painter->brush());
            bandPainter.setBackground(painter->background());
            bandPainter.setBackgroundMode(painter->backgroundMode());
            bandPainter.setLayoutDirection(painter->layoutDirection());
            bandPainter.translate(-band.topLeft());
            bandPainter.setBrushOrigin(painter->brushOrigin());
            QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
        }
        painter->drawImage(band.topLeft(), image);
    }
}

} // namespace lmx
