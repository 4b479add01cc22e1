#pragma once

#include <QProxyStyle>

namespace lmx {

// The application's own style for a tall scroll bar, drawn in bands of a few dozen rows.
// Qt's raster engine hands every fill taller than about 96 rows to its thread pool and waits
// for all of them: a pane's scroll bar did so some 45 times a frame, which took three quarters
// of a scroll step's frame and, while every core was busy making thumbnails ahead, stretched
// single frames to 4-7 ms waiting for a pool thread to be scheduled. Bands that short are
// filled on the painting thread, each into an image of its own: clipping the painter to a band
// is not enough, as a style that sets its own clip draws past it.
class StripedScrollBarStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

} // namespace lmx
