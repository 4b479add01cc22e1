#pragma once

#include <QByteArray>
#include <QImage>

namespace lmx {

// Draws a Windows metafile at its own size (96 pixels per inch) on a white ground.
// A null image when the file cannot be read or has no size.
QImage renderWmf(const QByteArray& data);
QImage renderEmf(const QByteArray& data);

} // namespace lmx
