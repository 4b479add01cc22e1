// Where the rows of a pane stand: the geometry from the settings, the scroll sizes and
// scrolling.
#include "views/CPaneView.h"

#include "document/CLumarexDoc.h"
#include "imaging/DevicePixels.h"
#include "views/ViewServices.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace lmx {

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

} // namespace lmx
