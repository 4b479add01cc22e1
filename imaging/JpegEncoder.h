#pragma once

#include <QByteArray>
#include <QImage>

namespace lmx {

// A picture as a baseline JPEG (4:2:0), straight from its 32-bit rows through libjpeg-turbo:
// Qt's writer copies every row into another layout first, which costs a web gallery a fifth of
// its encoding. Transparency is not kept; an empty result means the encoder failed.
QByteArray encodeJpeg(const QImage& picture, int quality);

} // namespace lmx
