/*
 * Paints a test picture in two passes: a noisy gradient pixel by pixel, then forty filled circles
 * over it. Both passes draw from one generator, so adding, dropping or moving a draw changes the
 * picture that a seed gives.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace lmx::test {

// A photograph-like picture: gradients, shapes and grain, so the coders do realistic work. The
// same seed gives the same picture.
inline QImage syntheticPhoto(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // From -12 to 11, and the same for the three channels, so grain shifts brightness;
            // near black and white the clamps below keep the sum valid.
            const int grain = int(random.bounded(24u)) - 12;
            line[x] = qRgb(std::clamp(x * 255 / width + grain, 0, 255),
                           std::clamp(y * 255 / height + grain, 0, 255),
                           std::clamp((x + y) * 128 / (width + height) + 60 + grain, 0, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        // A width of 800 gives radii from 20 to 119.
        const int r = int(random.bounded(quint32(width / 8))) + 20;
        painter.drawEllipse(
            QPoint(int(random.bounded(quint32(width))), int(random.bounded(quint32(height)))), r,
            r);
    }
    return image;
}

} // namespace lmx::test
