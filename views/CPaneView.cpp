#include "views/CPaneView.h"

#include "document/CLumarexDoc.h"
#include "imaging/DevicePixels.h"
#include "imaging/DuplicatesCommand.h"
#include "imaging/ImageDecoder.h"
#include "platform/DesktopShell.h"
#include "platform/ImagePath.h"
#include "setops/FileOperations.h"
#include "views/CAnimPictureWnd.h"
#include "views/PaneAccessible.h"
#include "views/StripedScrollBarStyle.h"
#include "views/ViewServices.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include <algorithm>

namespace lmx {

namespace {

// Bitmap 216: a small framed picture beside the empty-set texts.
QPixmap makeBitmap216()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(CPaneView::backgroundColour());
    QPainter p(&pixmap);
    p.setPen(CPaneView::normalColour());
    p.setBrush(QColor(226, 236, 247));
    p.drawRect(1, 3, 17, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(CPaneView::emptyTextColour());
    const QPoint hills[] = {{3, 16}, {8, 9}, {11, 13}, {13, 11}, {17, 16}};
    p.drawPolygon(hills, 5);
    p.setBrush(QColor(255, 200, 80));
    p.drawEllipse(QPoint(13, 7), 2, 2);
    return pixmap;
}

void drawSelectionFrame(QPainter& painter, const pane::FrameCorners& f, const QColor& colour)
{
    painter.setPen(QPen(colour, 0));
    painter.setBrush(Qt::NoBrush);
    const QPoint corners[] = {
        {f.left, f.top}, {f.right, f.top}, {f.right, f.bottom}, {f.left, f.bottom}};
    painter.drawPolygon(corners, 4);
}

} // namespace

CPaneView::CPaneView(CLumarexDoc& doc, ViewServices& services, Side side, QWidget* parent)
    : CSetView(doc, parent), m_side(side), m_services(services)
{
    PaneAccessible::installFactory();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    m_bitmap216 = makeBitmap216();
    m_animation = new CAnimPictureWnd(viewport());
    m_animation->setObjectName(side == Side::Final ? QStringLiteral("131") : QStringLiteral("132"));
    // Shown only while the preview plays in it: an unloaded window would cover the rows.
    m_animation->hide();
    m_previewPool.setMaxThreadCount(1);
    m_previewRelayout = new QTimer(this);
    m_previewRelayout->setSingleShot(true);
    m_previewRelayout->setInterval(100);
    connect(m_previewRelayout, &QTimer::timeout, this, [this] {
        if (m_preview.active && ownSet().isEmpty())
            showPreview(m_preview.index);
    });

    // Initial scroll sizes: total (extent, 1000), page and line 200.
    auto* barStyle = new StripedScrollBarStyle(
        QStyleFactory::create(QApplication::style()->name())); // the bar takes no ownership
    barStyle->setParent(this);
    verticalScrollBar()->setStyle(barStyle);
    verticalScrollBar()->setRange(0, 1000 - 200);
    verticalScrollBar()->setPageStep(200);
    verticalScrollBar()->setSingleStep(200);
    horizontalScrollBar()->setPageStep(pane::kLineStepX);
    horizontalScrollBar()->setSingleStep(pane::kLineStepX);

    if (m_services.thumbnails) {
        connect(m_services.thumbnails, &ThumbnailSource::thumbnailReady, this,
                [this] { viewport()->update(); });
    }
    connect(this, &CSetView::commandStatesChanged, this, &CPaneView::announceCurrent);
}

CPaneView::~CPaneView()
{
    m_previewPool.clear();
    m_previewPool.waitForDone();
    m_animation->Unload();
    if (m_sideInUse > 0 && m_services.thumbnails)
        m_services.thumbnails->sideUnused(m_sideInUse);
}

const CRecordTable& CPaneView::ownSet() const
{
    return m_side == Side::Final ? document().finalSet() : document().preliminarySet();
}

const CRecordTable& CPaneView::otherSet() const
{
    return m_side == Side::Final ? document().preliminarySet() : document().finalSet();
}

bool CPaneView::isActivePane() const
{
    return (document().activePane() != 0) == (m_side == Side::Preliminary);
}

bool CPaneView::isBusy() const
{
    return document().isAddingInProgress();
}

CPaneView* CPaneView::otherPane() const
{
    if (m_other)
        return m_other;
    if (!parentWidget())
        return nullptr;
    const auto siblings = parentWidget()->findChildren<CPaneView*>(Qt::FindDirectChildrenOnly);
    for (CPaneView* view : siblings) {
        if (view != this && &view->document() == &document() && view->side() != m_side)
            return view;
    }
    return nullptr;
}

void CPaneView::setCurrentIndex(qsizetype index)
{
    m_current = std::max<qsizetype>(index, 0);
    m_previous = m_current;
    clampCurrent();
    viewport()->update();
    Q_EMIT commandStatesChanged();
}

qsizetype CPaneView::recordCount() const
{
    return ownSet().recordCount();
}

QStringList CPaneView::emptySetTexts() const
{
    QStringList texts;
    const auto lines = emptyLines();
    for (const TextLine& line : lines)
        texts.append(line.text);
    return texts;
}

pane::VisibleRange CPaneView::visibleRecords() const
{
    const qsizetype n = ownSet().recordCount();
    if (n == 0)
        return {};
    // From the pane's size now: a reader may ask before the pane was painted at that size.
    return pane::visibleRange(verticalScrollBar()->value(), pane::unitsPerImage(n),
                              pane::rowsThatFit(viewport()->height(), m_geometry), n);
}

QRect CPaneView::recordRect(qsizetype index) const
{
    const pane::VisibleRange range = visibleRecords();
    if (index < range.first || index >= range.end)
        return {};
    const int top = pane::rowTop(m_geometry, int(index - range.first));
    const pane::FrameCorners f = pane::selectionFrame(m_geometry, top, viewport()->width());
    return QRect(QPoint(f.left, f.top), QPoint(f.right, f.bottom))
        .translated(-horizontalScrollBar()->value(), 0);
}

void CPaneView::announceCurrent()
{
    if (!hasFocus() || ownSet().isEmpty() || m_current == m_announced)
        return;
    m_announced = m_current;
    const pane::VisibleRange range = visibleRecords();
    if (m_current < range.first || m_current >= range.end)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(int(m_current - range.first));
    QAccessible::updateAccessibility(&event);
}

void CPaneView::setModalOperation(bool on)
{
    m_modal = on;
    Q_EMIT commandStatesChanged();
}

void CPaneView::OnFindDuplicates()
{
    const bool before = isModalOperation();
    setModalOperation(true);
    const bool removed = FindDuplicates(
        document(), m_side == Side::Final ? DuplicateSource::Final : DuplicateSource::Preliminary);
    setModalOperation(before);
    if (removed) {
        clampCurrent();
        viewport()->update();
    }
}

bool CPaneView::canFindDuplicates() const
{
    return ownSet().recordCount() >= 2;
}

void CPaneView::clampCurrent()
{
    const qsizetype n = ownSet().recordCount();
    if (m_current >= n)
        m_current = std::max<qsizetype>(n - 1, 0);
    if (m_previous >= n)
        m_previous = m_current;
}

QFont CPaneView::paneFont(int height)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    // The size asked for is the whole line, not the em: scale by the face's own proportion.
    font.setPixelSize(100);
    const qreal line = QFontMetricsF(font).height();
    font.setPixelSize(std::max(1, qRound(height * 100.0 / (line > 0 ? line : 100.0))));
    return font;
}

void CPaneView::readGeometry()
{
    const SetSettings& s = document().settings();
    m_geometry.side = s.get(IntSetting::giView1);
    // Sharp on a high-density screen, and right again after the window moved to another one.
    m_deviceSide = devicePixels(m_geometry.side, viewport()->devicePixelRatioF());
    if (m_deviceSide != m_sideInUse && m_services.thumbnails) {
        if (m_sideInUse > 0)
            m_services.thumbnails->sideUnused(m_sideInUse);
        m_services.thumbnails->sideInUse(m_deviceSide);
        m_sideInUse = m_deviceSide;
    }
    m_geometry.top = s.get(IntSetting::giView6);
    m_geometry.left = s.get(IntSetting::giView7);
    m_geometry.spacing = s.get(IntSetting::giView8);
    m_geometry.textHeight = s.get(IntSetting::giView9);
    if (m_geometry.textHeight != m_fontHeight) {
        m_fontHeight = m_geometry.textHeight;
        m_font = paneFont(m_fontHeight);
    }
}

void CPaneView::updateLayout()
{
    readGeometry();
    const qsizetype n = ownSet().recordCount();
    const int extent = m_side == Side::Final ? pane::kFinalExtent : pane::kPreliminaryExtent;
    horizontalScrollBar()->setRange(0, std::max(0, extent - viewport()->width()));
    if (n == 0)
        return; // an empty set leaves the scroll sizes as they are
    m_rows = pane::rowsThatFit(viewport()->height(), m_geometry);
    m_units = pane::unitsPerImage(n);
    QScrollBar* bar = verticalScrollBar();
    const qint64 page = qint64(m_units) * m_rows;
    bar->setPageStep(int(std::min<qint64>(page, pane::kScrollRange)));
    bar->setSingleStep(m_units);
    bar->setRange(0, pane::maxScrollPosition(m_units, m_rows));
    m_first = pane::visibleRange(bar->value(), m_units, m_rows, n).first;
    clampCurrent();
}

void CPaneView::OnUpdate()
{
    clearPreview();
    m_frameChanged = false;
    clampCurrent();
    updateLayout();
    viewport()->update();
}

void CPaneView::repaintPane()
{
    clearPreview();
    m_frameChanged = false;
    viewport()->update();
}

void CPaneView::resizeEvent(QResizeEvent* event)
{
    CSetView::resizeEvent(event);
    updateLayout();
    if (m_preview.active)
        m_previewRelayout->start();
}

void CPaneView::scrollContentsBy(int, int)
{
    // Rows stay at fixed places: every scroll repaints the whole pane.
    m_frameChanged = false;
    viewport()->update();
}

void CPaneView::stopAnimation()
{
    if (m_animation->isLoaded() || m_animation->isRunning())
        m_animation->Unload();
    m_animation->hide();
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

bool CPaneView::aheadIsCurrent() const
{
    const CRecordTable& set = ownSet();
    const qsizetype n = set.recordCount();
    return m_ahead.listId != 0 && m_ahead.paths.size() == n && m_ahead.side == m_deviceSide &&
           n > 0 && m_ahead.firstField == set.field(FieldImageFile, 0) &&
           m_ahead.lastField == set.field(FieldImageFile, n - 1);
}

// Another folder, set or side: the old list goes at once, not when the new screen is complete,
// so that no picture of the old folder starts meanwhile.
void CPaneView::dropStaleAhead()
{
    if (m_ahead.listId == 0 || aheadIsCurrent() || !m_services.thumbnails)
        return;
    m_services.thumbnails->makeAhead(m_side == Side::Preliminary ? 0 : 1, m_ahead.listId, {},
                                     m_ahead.side, 0);
    m_ahead = {};
}

void CPaneView::handAhead(qsizetype first, qsizetype end)
{
    static quint64 nextListId = 1;
    const CRecordTable& set = ownSet();
    const qsizetype n = set.recordCount();
    const int side = m_deviceSide;
    if (!aheadIsCurrent()) {
        m_ahead = {};
        m_ahead.listId = nextListId++;
        m_ahead.paths.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            m_ahead.paths << resolveImagePath(set.field(FieldImageFile, i), document().pathName());
        m_ahead.side = side;
        m_ahead.firstField = set.field(FieldImageFile, 0);
        m_ahead.lastField = set.field(FieldImageFile, n - 1);
    }
    // The next screens in the direction of the last scroll, then the rest in order.
    const int scroll = verticalScrollBar()->value();
    const qsizetype screen = std::max<qsizetype>(1, end - first);
    // A repaint where the user is keeps the direction the user last went.
    if (scroll != m_ahead.scrollValue)
        m_ahead.upward = scroll < m_ahead.scrollValue;
    m_ahead.scrollValue = scroll;
    const qsizetype startAt =
        m_ahead.upward ? std::max<qsizetype>(0, first - 2 * screen) : (end < n ? end : 0);
    if (m_ahead.startAt >= 0 && std::abs(startAt - m_ahead.startAt) < screen)
        return;
    m_ahead.startAt = startAt;
    m_services.thumbnails->makeAhead(m_side == Side::Preliminary ? 0 : 1, m_ahead.listId,
                                     m_ahead.paths, side, startAt);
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

std::optional<pane::NavKey> CPaneView::navKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageUp:
        return pane::NavKey::PageUp;
    case Qt::Key_PageDown:
        return pane::NavKey::PageDown;
    case Qt::Key_Home:
        return pane::NavKey::Home;
    case Qt::Key_End:
        return pane::NavKey::End;
    case Qt::Key_Up:
        return pane::NavKey::Up;
    case Qt::Key_Down:
        return pane::NavKey::Down;
    default:
        return std::nullopt;
    }
}

void CPaneView::selectionFrameChanged()
{
    m_frameChanged = true;
    viewport()->update();
}

void CPaneView::scrollToRecord(qsizetype index)
{
    const qint64 target = qint64(index) * m_units;
    verticalScrollBar()->setValue(int(std::min<qint64>(target, pane::kScrollRange)));
    m_frameChanged = false;
    viewport()->update();
}

void CPaneView::scrollToTop()
{
    verticalScrollBar()->setValue(0);
}

void CPaneView::resetSelection()
{
    m_current = 0;
    m_previous = 0;
    scrollToTop();
    viewport()->update();
    Q_EMIT commandStatesChanged();
}

void CPaneView::scrollHorizontally(int delta)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta);
}

void CPaneView::navigate(pane::NavKey key)
{
    const qsizetype n = ownSet().recordCount();
    if (n == 0)
        return;
    updateLayout();
    m_current = pane::navigate(key, m_current, n, m_rows);
    if (key == pane::NavKey::Home) {
        scrollToTop();
        selectionFrameChanged();
    } else if (pane::outsideVisibleRows(m_current, m_first, m_rows)) {
        scrollToRecord(m_current);
    } else {
        selectionFrameChanged();
    }
    m_previous = m_current;
    Q_EMIT commandStatesChanged();
}

bool CPaneView::selectAt(const QPoint& pos)
{
    const qsizetype n = ownSet().recordCount();
    if (n == 0)
        return false;
    updateLayout();
    const int row = pane::rowUnderPoint(pos.y(), m_geometry, m_rows - 1);
    if (row < 0)
        return false;
    const qsizetype candidate = m_first + row;
    if (candidate >= n)
        return false;
    m_current = candidate;
    selectionFrameChanged();
    runPreviewTrigger();
    m_previous = m_current;
    Q_EMIT commandStatesChanged();
    return true;
}

void CPaneView::runPreviewTrigger()
{
    if (ownSet().isEmpty() || !otherSet().isEmpty())
        return;
    if (CPaneView* other = otherPane())
        other->showPreview(m_current);
}

void CPaneView::keyPressEvent(QKeyEvent* event)
{
    if (handleKeyPress(event))
        return;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!isBusy() && !m_services.drag.inProgress) {
            if (CPaneView* other = otherPane())
                other->setFocus(Qt::TabFocusReason);
        }
        return;
    case Qt::Key_Escape:
        m_services.drag.inProgress = false;
        return;
    case Qt::Key_Left:
        scrollHorizontally(-pane::kLineStepX);
        return;
    case Qt::Key_Right:
        scrollHorizontally(pane::kLineStepX);
        return;
    default:
        break;
    }
    if (const auto key = navKey(event->key())) {
        navigate(*key);
        return;
    }
    event->ignore();
}

void CPaneView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat() || !navKey(event->key())) {
        event->ignore();
        return;
    }
    if (!ownSet().isEmpty())
        handleNavigationRelease();
}

void CPaneView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button selects; the others are swallowed.
    event->accept();
}

void CPaneView::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT contextMenuRequested(this, event->globalPos());
}

namespace {

// A menu opening takes no focus from the pane on the desktop the catalogue came from: the
// frame stays and the pane does not count as newly focused when the menu closes.
bool isMenuFocusChange(const QFocusEvent* event)
{
    return event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason;
}

} // namespace

void CPaneView::focusInEvent(QFocusEvent* event)
{
    CSetView::focusInEvent(event);
    if (isMenuFocusChange(event) && !m_frameHidden)
        return;
    document().setActivePane(m_side == Side::Preliminary ? 1 : 0);
    m_frameHidden = false;
    selectionFrameChanged();
    if (CPaneView* other = otherPane())
        other->viewport()->update();
    document().UpdateStatusText();
    m_announced = -1;
    announceCurrent();
    Q_EMIT focusReceived(this);
}

void CPaneView::focusOutEvent(QFocusEvent* event)
{
    CSetView::focusOutEvent(event);
    if (!m_modal && !isMenuFocusChange(event)) {
        m_frameHidden = true;
        viewport()->update();
    }
}

bool CPaneView::focusNextPrevChild(bool)
{
    // Tab belongs to the panes: it moves between the two of one window (keyPressEvent).
    return false;
}

void CPaneView::clearPreview()
{
    m_preview.active = false;
    m_preview.image = QImage();
    ++m_preview.generation;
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
    const quint64 generation = m_preview.generation;
    const qreal ratio = viewport()->devicePixelRatioF();
    m_previewPool.start([this, path, area, crop, generation, ratio] {
        // Decoded only as large as the cropped part needs to fill the area.
        const int keptWidth = 100 - crop[1] - crop[2];
        const int keptHeight = 100 - crop[0] - crop[3];
        QImage picture;
        QRect target;
        if (keptWidth > 0 && keptHeight > 0) {
            const int bound = devicePixels(
                std::max(area.width() * 100 / keptWidth, area.height() * 100 / keptHeight), ratio);
            const ImageDecoder::Result decoded = ImageDecoder::decodeFile(path, bound);
            if (decoded.ok() && !decoded.fullSize.isEmpty()) {
                const QSize full = decoded.fullSize;
                const QRect part = pane::previewCrop(full.width(), full.height(), crop[0], crop[1],
                                                     crop[2], crop[3]);
                target = pane::previewRect(part.size(), area);
                if (!target.isEmpty()) {
                    const QImage& held = decoded.image;
                    const qreal sx = qreal(held.width()) / full.width();
                    const qreal sy = qreal(held.height()) / full.height();
                    const QRect source =
                        QRectF(part.x() * sx, part.y() * sy, part.width() * sx, part.height() * sy)
                            .toAlignedRect()
                            .intersected(held.rect());
                    picture = held.copy(source).scaled(target.size() * ratio, Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation);
                    picture.setDevicePixelRatio(ratio);
                }
            }
        }
        // The destructor waits for this task, so the pane is still alive here.
        QMetaObject::invokeMethod(
            this,
            [this, generation, picture, target] { previewDecoded(generation, picture, target); },
            Qt::QueuedConnection);
    });
}

void CPaneView::previewDecoded(quint64 generation, const QImage& image, const QRect& rect)
{
    if (generation != m_preview.generation || !m_preview.active)
        return;
    m_preview.image = image;
    m_preview.rect = rect;
    viewport()->update();
}

void CPaneView::openCurrentExternally()
{
    clampCurrent();
    const PaneSet pane = m_side == Side::Final ? PaneSet::Final : PaneSet::Preliminary;
    class NoDesktop final : public IDesktopShell
    {
    public:
        bool openWithAssociatedProgram(const QString&) override { return false; }
        bool mailAvailable() const override { return false; }
        bool sendMail(const QString&, const QString&) override { return false; }
    } none;
    OpenWithAssociatedProgram(document(), pane, m_current,
                              m_services.desktop ? *m_services.desktop : none);
}

void CPaneView::renameCurrentFile()
{
    clampCurrent();
    const PaneSet pane = m_side == Side::Final ? PaneSet::Final : PaneSet::Preliminary;
    m_modal = true;
    const RenameOutcome outcome = RenameOrCopyFile(document(), pane, m_current);
    m_modal = false;
    if (outcome.changed && m_services.thumbnails) {
        m_services.thumbnails->forget(outcome.oldFile);
        m_services.thumbnails->forget(outcome.newFile);
    }
    viewport()->update();
}

} // namespace lmx
