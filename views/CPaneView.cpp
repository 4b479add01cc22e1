#include "views/CPaneView.h"

#include "document/CLumarexDoc.h"
#include "views/CAnimPictureWnd.h"
#include "views/PaneAccessible.h"
#include "views/StripedScrollBarStyle.h"
#include "views/ViewServices.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>

namespace lmx {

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
    // The document holds 0 for the final pane and nonzero for the preliminary one. With 1 the left
    // side is true, which matches Side::Preliminary and fails for Side::Final.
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
    // A match must be a direct child of the same parent, show the same document and be of the
    // opposite side. The result is not stored, so the search runs again on the next call unless
    // setOtherPane was used.
    const auto siblings = parentWidget()->findChildren<CPaneView*>(Qt::FindDirectChildrenOnly);
    for (CPaneView* view : siblings) {
        if (view != this && &view->document() == &document() && view->side() != m_side)
            return view;
    }
    return nullptr;
}

void CPaneView::setCurrentIndex(qsizetype index)
{
    // A negative index becomes 0 and one past the end becomes the last record: in a set of 5, -3
    // gives 0 and 12 gives 4. The list is not scrolled to the new record.
    m_current = std::max<qsizetype>(index, 0);
    m_previous = m_current;
    clampCurrent();
    viewport()->update();
    Q_EMIT commandStatesChanged();
}

void CPaneView::setModalOperation(bool on)
{
    m_modal = on;
    Q_EMIT commandStatesChanged();
}

// In an empty set both indexes become 0, which is then no valid record, so callers still have to
// test for emptiness before reading a field.
void CPaneView::clampCurrent()
{
    const qsizetype n = ownSet().recordCount();
    if (m_current >= n)
        m_current = std::max<qsizetype>(n - 1, 0);
    if (m_previous >= n)
        m_previous = m_current;
}

void CPaneView::OnUpdate()
{
    // Also raises the preview generation, so a decode still running for the old state is ignored
    // when it arrives.
    clearPreview();
    m_frameChanged = false;
    // Clamped here as well because updateLayout returns before its own clamp when the set is
    // empty.
    clampCurrent();
    updateLayout();
    viewport()->update();
}

// Lighter than OnUpdate: layout and current index are left to the next paint, which recomputes
// both when the set has records.
void CPaneView::repaintPane()
{
    clearPreview();
    m_frameChanged = false;
    viewport()->update();
}

} // namespace lmx
