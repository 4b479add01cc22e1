/*
 * Draws the dialogs' pictures into pixmaps, either from an SVG resource or as plain text on white.
 */
#include "dialogs/DialogPictures.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

namespace lmx {

QPixmap dialogPicture(const QString& name, QSize size, const QWidget* forWidget)
{
    const qreal ratio = forWidget ? forWidget->devicePixelRatioF() : 1.0;
    // The pixmap is sized in device pixels but painted in logical ones: 32x32 at ratio 1.5
    // allocates 48x48, and the drawing still fills 0 to 32.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, so it is cleared before the drawing goes on top.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/dialogs/%1.svg").arg(name));
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QLabel* pictureLabel(const QString& name, QSize size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(dialogPicture(name, size, parent));
    label->setFixedSize(size);
    return label;
}

QPixmap noImagePicture(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.setFont(QFont(QStringLiteral("Arial"), 9));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Нет изображения"));
    return pixmap;
}

} // namespace lmx
