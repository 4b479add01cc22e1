#include "dialogs/PreviewSquare.h"

#include "dialogs/DialogPictures.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/PaintPreview.h"
#include "platform/ImagePath.h"

#include <QLabel>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

namespace lmx {

PreviewSquare::PreviewSquare(int side, QWidget* parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_noImage = new QLabel(this);
    m_noImage->setObjectName(QStringLiteral("1047"));
    const QSize size(side * 71 / 100, 14);
    m_noImage->setPixmap(noImagePicture(size));
    m_noImage->setGeometry((side - size.width()) / 2, (side - size.height()) / 2, size.width(),
                           size.height());
    m_noImage->hide();
}

PreviewSquare::~PreviewSquare()
{
    // A decode still running finishes on its own; its result is dropped with the watcher.
    if (m_watcher)
        m_watcher->disconnect(this);
}

void PreviewSquare::load(const QString& storedPath, const QString& setFilePath)
{
    m_image.release();
    update();
    const QString path = resolveImagePath(storedPath, setFilePath);
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
    }
    m_watcher = new QFutureWatcher<Result>(this);
    m_loading = true;
    QFutureWatcher<Result>* watcher = m_watcher;
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher] {
        Result result = watcher->result();
        watcher->deleteLater();
        m_watcher = nullptr;
        m_loading = false;
        m_image = std::move(result.image);
        const bool ok = !m_image.isEmpty();
        m_noImage->setVisible(!ok);
        update();
        Q_EMIT loaded(ok, result.facts);
    });
    watcher->setFuture(QtConcurrent::run([path] {
        Result result;
        if (!path.isEmpty())
            result.image.load(path);
        result.facts = FileFactTexts::forImage(path, result.image);
        return result;
    }));
}

bool PreviewSquare::isNoImageShown() const
{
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
