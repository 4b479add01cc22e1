// Painting a pane: its rows with their thumbnails and the selection frame, or the texts of an
// empty set.
#include "views/CPaneView.h"

#include "document/CLumarexDoc.h"
#include "platform/ImagePath.h"
#include "views/ViewServices.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

namespace lmx {

namespace {

void drawSelectionFrame(QPainter& painter, const pane::FrameCorners& f, const QColor& colour)
{
    painter.setPen(QPen(colour, 0));
    painter.setBrush(Qt::NoBrush);
    const QPoint corners[] = {
        {f.left, f.top}, {f.right, f.top}, {f.right, f.bottom}, {f.left, f.bottom}};
    painter.drawPolygon(corners, 4);
}

} // namespace

QPixmap CPaneView::makeBitmap216()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(backgroundColour());
    QPainter p(&pixmap);
    p.setPen(normalColour());
    p.setBrush(QColor(226, 236, 247));
    p.drawRect(1, 3, 17, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(emptyTextColour());
    const QPoint hills[] = {{3, 16}, {8, 9}, {11, 13}, {13, 11}, {17, 16}};
    p.drawPolygon(hills, 5);
    p.setBrush(QColor(255, 200, 80));
    p.drawEllipse(QPoint(13, 7), 2, 2);
    return pixmap;
}

void CPaneView::paintEvent(QPaintEvent*)
{
    if (m_services.thumbnails)
        m_services.thumbnails->painting();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), backgroundColour());
    if (ownSet().isEmpty()) {
        dropStaleAhead();
        if (m_preview.active) {
            if (!m_preview.image.isNull()) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(m_preview.rect, m_preview.image);
            }
        } else {
            paintEmptySet(painter);
        }
        // Without a record there is no selection frame to show where the focus is.
        if (hasFocus()) {
            painter.resetTransform();
            QStyleOptionFocusRect option;
            option.initFrom(this);
            // Shown after a click too: nothing else in an empty pane tells it has the focus.
            option.state |= QStyle::State_KeyboardFocusChange;
            option.rect = viewport()->rect().adjusted(2, 2, -2, -2);
            option.backgroundColor = backgroundColour();
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
        return;
    }
    m_preview.active = false;
    stopAnimation();
    updateLayout();
    paintRows(painter);
}

void CPaneView::paintRows(QPainter& painter)
{
    const CRecordTable& set = ownSet();
    const qsizetype n = set.recordCount();
    const pane::VisibleRange range =
        pane::visibleRange(verticalScrollBar()->value(), m_units, m_rows, n);
    const pane::Geometry& g = m_geometry;
    const bool stretch = document().settings().get(IntSetting::giView10) != 0;
    const bool framed = isActivePane() && !m_frameHidden;
    const QColor frameColour = m_frameChanged ? frameChangeColour() : normalColour();

    painter.translate(-horizontalScrollBar()->value(), 0);
    painter.setFont(m_font);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QFontMetrics metrics(m_font);
    dropStaleAhead();
    bool waiting = false;
    for (qsizetype index = range.first; index < range.end; ++index) {
        Row row;
        row.index = index;
        row.top = pane::rowTop(g, int(index - range.first));
        if (index == m_current && framed)
            drawSelectionFrame(painter, pane::selectionFrame(g, row.top, viewport()->width()),
                               frameColour);
        row.path = resolveImagePath(set.field(FieldImageFile, index), document().pathName());
        if (m_services.thumbnails)
            row.thumbnail = m_services.thumbnails->request(row.path, m_deviceSide);
        else
            row.thumbnail.state = ThumbnailSource::State::Failed;
        const QSize full = row.thumbnail.fullSize;
        if (row.thumbnail.state == ThumbnailSource::State::Ready &&
            (full.width() <= 0 || full.height() <= 0))
            row.thumbnail.state = ThumbnailSource::State::Failed;
        if (row.thumbnail.state == ThumbnailSource::State::Ready) {
            row.imageRect = pane::thumbnailRect(full.width(), full.height(), g, row.top, stretch);
            painter.drawImage(row.imageRect, row.thumbnail.image);
        } else if (row.thumbnail.state == ThumbnailSource::State::Failed) {
            painter.setPen(rowTextColour());
            painter.drawText(QPoint(g.left, row.top + metrics.ascent()), noImageText());
        } else {
            waiting = true;
        }
        drawRowTexts(painter, row);
    }
    // The rest of the set once the screen is complete.
    if (!waiting && m_services.thumbnails)
        handAhead(range.first, range.end);
}

void CPaneView::paintEmptySet(QPainter& painter)
{
    painter.translate(-horizontalScrollBar()->value(), 0);
    painter.drawPixmap(QRect(30, 20, 20, 20), m_bitmap216);
    const QFont font = paneFont(16);
    painter.setFont(font);
    painter.setPen(emptyTextColour());
    const int ascent = QFontMetrics(font).ascent();
    const auto lines = emptyLines();
    for (const TextLine& line : lines)
        painter.drawText(QPoint(30, line.y + ascent), line.text);
}

} // namespace lmx
