/*
 * Holds one decoded picture and paints parts of it. load() and assign() both empty the object
 * first, so a failed decode never leaves the previous picture behind. The pixels held may be fewer
 * than the recorded size, so draw() takes its source in full-size coordinates and converts it.
 */
#include "imaging/DecodedImage.h"

#include "imaging/ImageDecoder.h"

#include <QDir>
#include <QPainter>

namespace lmx {

QString DecodedImage::nativePath(const QString& path)
{
    QString native = path;
    if (!QDir::isAbsolutePath(native))
        native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return native;
}

int DecodedImage::load(const QString& path, int boundingSide)
{
    release();
    if (path.isEmpty())
        return -1;
    assign(ImageDecoder::decodeFile(nativePath(path), std::max(0, boundingSide)));
    return isEmpty() ? -1 : 0;
}

void DecodedImage::assign(ImageDecoder::Result result)
{
    release();
    if (!result.ok() || result.fullSize.isEmpty())
        return;
    m_image = std::move(result.image);
    m_width = result.fullSize.width();
    m_height = result.fullSize.height();
    m_depth = result.depth;
}

void DecodedImage::release()
{
    m_image = QImage();
    m_width = m_height = m_depth = 0;
}

void DecodedImage::draw(QPainter& painter, const QRect& destination, const QRect& source) const
{
    if (isEmpty() || destination.isEmpty() || source.isEmpty())
        return;
    // Full-size to held scale: a picture 4000 wide held at 1000 gives 0.25, so source x 400 reads
    // from 100. assign() refuses an empty full size, so neither divisor is zero here.
    const double sx = double(m_image.width()) / m_width;
    const double sy = double(m_image.height()) / m_height;
    const QRectF held(source.x() * sx, source.y() * sy, source.width() * sx, source.height() * sy);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(destination), m_image, held);
    painter.restore();
}

} // namespace lmx
