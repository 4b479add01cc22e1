// The single-image preview of the other pane's picture, decoded off the window's thread, or
// played in the animation window.
#include "views/CPaneView.h"

#include "document/CLumarexDoc.h"
#include "imaging/DevicePixels.h"
#include "imaging/ImageDecoder.h"
#include "platform/ImagePath.h"
#include "views/CAnimPictureWnd.h"

#include <algorithm>

namespace lmx {

void CPaneView::stopAnimation()
{
    if (m_animation->isLoaded() || m_animation->isRunning())
        m_animation->Unload();
    m_animation->hide();
}

void CPaneView::runPreviewTrigger()
{
    if (ownSet().isEmpty() || !otherSet().isEmpty())
        return;
    if (CPaneView* other = otherPane())
        other->showPreview(m_current);
}

void CPaneView::clearPreview()
{
    m_preview.active = false;
    m_preview.image = QImage();
    m_preview.shown.cancel();
    m_preview.shown = CancelToken();
}

void CPaneView::showPreview(qsizetype index)
{
    const QSize area = pane::previewArea(viewport()->width(), viewport()->height());
    if (area.isEmpty())
        return;
    stopAnimation();
    clearPreview();
    m_preview.active = true;
    m_preview.index = index;
    viewport()->update();
    const CRecordTable& set = otherSet();
    if (index < 0 || index >= set.recordCount())
        return;
    const QString path = resolveImagePath(set.field(FieldImageFile, index), document().pathName());
    const QString ending = path.right(4).toLower();
    if (ending == u".gif" || ending == u".cur" || ending == u".ico") {
        m_animation->Load(path);
        if (ending != u".gif" || m_animation->IsAnimated()) {
            m_animation->move(pane::previewAnimationPos(m_animation->pictureSize(), area));
            m_animation->Fill(Qt::white);
            m_animation->Start();
            m_animation->show();
            return;
        }
        m_animation->Unload();
    }
    // Decoded off the user-interface thread; the pane shows the picture when it arrives.
    const SetSettings& s = document().settings();
    const int crop[4] = {s.get(IntSetting::giView2), s.get(IntSetting::giView3),
                         s.get(IntSetting::giView4), s.get(IntSetting::giView5)};
    const CancelToken shown = m_preview.shown;
    const qreal ratio = viewport()->devicePixelRatioF();
    struct Decoded
    {
        QImage picture;
        QRect target;
    };
    m_previewWork.runThen(
        this,
        [path, area, crop, shown, ratio] {
            // Another record was chosen before this one's turn came.
            if (shown.isCancelled())
                return Decoded{};
            // Decoded only as large as the cropped part needs to fill the area.
            const int keptWidth = 100 - crop[1] - crop[2];
            const int keptHeight = 100 - crop[0] - crop[3];
            QImage picture;
            QRect target;
            if (keptWidth > 0 && keptHeight > 0) {
                const int bound = devicePixels(
                    std::max(area.width() * 100 / keptWidth, area.height() * 100 / keptHeight),
                    ratio);
                const ImageDecoder::Result decoded = ImageDecoder::decodeFile(path, bound);
                if (decoded.ok() && !decoded.fullSize.isEmpty()) {
                    const QSize full = decoded.fullSize;
                    const QRect part = pane::previewCrop(full.width(), full.height(), crop[0],
                                                         crop[1], crop[2], crop[3]);
                    target = pane::previewRect(part.size(), area);
                    if (!target.isEmpty()) {
                        const QImage& held = decoded.image;
                        const qreal sx = qreal(held.width()) / full.width();
                        const qreal sy = qreal(held.height()) / full.height();
                        const QRect source = QRectF(part.x() * sx, part.y() * sy, part.width() * sx,
                                                    part.height() * sy)
                                                 .toAlignedRect()
                                                 .intersected(held.rect());
                        picture = held.copy(source).scaled(
                            target.size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                        picture.setDevicePixelRatio(ratio);
                    }
                }
            }
            return Decoded{picture, target};
        },
        [this, shown](const Decoded& d) { previewDecoded(shown, d.picture, d.target); });
}

void CPaneView::previewDecoded(const CancelToken& shown, const QImage& image, const QRect& rect)
{
    if (shown.isCancelled() || !m_preview.active)
        return;
    m_preview.image = image;
    m_preview.rect = rect;
    viewport()->update();
}

} // namespace lmx
