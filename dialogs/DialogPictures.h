#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

namespace lmx {

// One of our drawings under :/dialogs/, rendered at the given size in device-independent
// pixels (sharp on high-density screens).
QPixmap dialogPicture(const QString& name, QSize size, const QWidget* forWidget);
// A label holding that drawing at a fixed size.
QLabel* pictureLabel(const QString& name, QSize size, QWidget* parent);
// Picture 172, the no-image picture: the words "Нет изображения".
QPixmap noImagePicture(QSize size);

} // namespace lmx
