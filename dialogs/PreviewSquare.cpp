/*
 * Shows one picture, decoded elsewhere, in a fixed square. load() drops the old picture and hands
 * the resolved path to the loader; its loaded signal later stores the result, switches the
 * no-image label, asks for a repaint and is passed on as this widget's own signal. Painting and
 * pictureRect() both work from the stored image.
 */
#include "dialogs/PreviewSquare.h"

#include "dialogs/DialogPictures.h"
#include "imaging/DevicePixels.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/PaintPreview.h"
#include "imaging/PreviewLoader.h"
#include "platform/ImagePath.h"

#include <QLabel>
#include <QPainter>

namespace lmx {

PreviewSquare::PreviewSquare(int side, QWidget* parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    // Qt no longer clears the background with this set, so paintEvent() must fill the whole
    // rectangle before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_noImage = new QLabel(this);
    m_noImage->setObjectName(QStringLiteral("1047"));
    // For a side of 100 the label is 71 x 14 and sits at (14, 43), by integer division.
    const QSize size(side * 71 / 100, 14);
    m_noImage->setPixmap(noImagePicture(size));
    m_noImage->setGeometry((side - size.width()) / 2, (side - size.height()) / 2, size.width(),
                           size.height());
    m_noImage->hide();
    m_loader = new PreviewLoader(this);
    connect(m_loader, &PreviewLoader::loaded, this,
            [this](const DecodedImage& image, const FileFactTexts& facts) {
                m_image = image;
                // Image and label are updated before the signal goes out, so slots that call
                // image() or isNoImageShown() see the new result.
                const bool ok = !m_image.isEmpty();
                m_noImage->setVisible(!ok);
                update();
                Q_EMIT loaded(ok, facts);
            });
}

PreviewSquare::~PreviewSquare() = default;

void PreviewSquare::load(const QString& storedPath, const QString& setFilePath)
{
    m_image.release();
    update();
    m_loader->load(resolveImagePath(storedPath, setFilePath),
                   devicePixels(m_side, devicePixelRatioF()));
}

bool PreviewSquare::isLoading() const
{
    return m_loader->isLoading();
}

bool PreviewSquare::isNoImageShown() const
{
    // isHidden() reports the label's own state; isVisible() would also be false while the dialog
    // itself is not shown yet.
    return !m_noImage->isHidden();
}

void PreviewSquare::hideNoImage()
{
    m_noImage->hide();
}

QRect PreviewSquare::pictureRect() const
{
    if (m_image.isEmpty())
        return {};
    return FitIntoSquare(m_image.width(), m_image.height(), m_side, 0, 0);
}

void PreviewSquare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    paintPreview(painter, m_image, m_side, 0, 0);
}

} // namespace lmx
