#include "views/CSheetPreview.h"

#include "platform/FreedMemory.h"
#include "printing/ContactSheet.h"
#include "printing/SheetPrinting.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace lmx {
namespace {

constexpr int kGap = 10;       // pixels around and between pages
constexpr int kMinimumDpi = 8; // a tiny window still shows a page
// Pages kept drawn besides those on screen, in bytes: a few fitted pages, so that a step back
// shows at once; a zoomed page is drawn again.
constexpr qint64 kKeptBytes = 8LL << 20;

} // namespace

CSheetPreview::CSheetPreview(std::shared_ptr<const ContactSheet> sheet, const QPageLayout& layout,
                             QWidget* parent)
    : QWidget(parent), m_sheet(std::move(sheet)), m_layout(layout)
{
    setObjectName(QStringLiteral("printPreview"));
    m_toolBar = new QToolBar(QStringLiteral("Предварительный просмотр"), this);
    m_toolBar->setObjectName(QStringLiteral("previewToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [this](const char* name, const QString& text, auto slot) {
        QAction* a = m_toolBar->addAction(text);
        // action() finds a button by this object name, so renaming one here breaks its lookup.
        a->setObjectName(QLatin1StringView(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_print = add("print", QStringLiteral("Печать..."), [this] { Q_EMIT printRequested(); });
    m_next = add("next", QStringLiteral("Следующая"), [this] { nextPage(); });
    m_previous = add("previous", QStringLiteral("Предыдущая"), [this] { previousPage(); });
    m_pages = add("pages", QStringLiteral("Две страницы"), [this] { setTwoPages(!m_twoPages); });
    m_zoomIn = add("zoomIn", QStringLiteral("Увеличить"), [this] { zoomIn(); });
    m_zoomOut = add("zoomOut", QStringLiteral("Уменьшить"), [this] { zoomOut(); });
    m_close = add("close", QStringLiteral("Закрыть"), [this] { Q_EMIT closeRequested(); });

    // The area's constructor already reads the sheet, layout, page and zoom through its reference
    // to this object, so they must be set by now.
    m_area = new SheetPageArea(*this);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(m_toolBar);
    layoutBox->addWidget(m_area, 1);
    setFocusProxy(m_area);
    updateActions();
}

CSheetPreview::~CSheetPreview() = default;

int CSheetPreview::pageCount() const
{
    return m_sheet->pageCount();
}

void CSheetPreview::setSheet(std::shared_ptr<const ContactSheet> sheet)
{
    m_sheet = std::move(sheet);
    // A shorter sheet pulls the page back: page 7 of a set that now has 4 becomes page 4.
    // std::clamp needs pageCount() to be at least 1.
    m_page = std::clamp(m_page, 1, pageCount());
    // This empties the cache without repainting; the viewChanged() after it schedules the paint
    // that requests the new pages.
    m_area->dropPages();
    viewChanged();
}

QAction* CSheetPreview::action(const QString& objectName) const
{
    return m_toolBar->findChild<QAction*>(objectName);
}

QString CSheetPreview::statusText() const
{
    if (m_twoPages && m_zoom == Zoom::Fit && m_page < pageCount())
        return QStringLiteral("Страницы %1-%2").arg(m_page).arg(m_page + 1);
    return QStringLiteral("Страница %1").arg(m_page);
}

int CSheetPreview::pageDpi() const
{
    return m_area->pageDpi();
}

bool CSheetPreview::isPageShown(int page) const
{
    return m_area->isPageShown(page);
}

qint64 CSheetPreview::keptPageBytes() const
{
    return m_area->keptBytes();
}

void CSheetPreview::setPage(int page)
{
    page = std::clamp(page, 1, pageCount());
    if (page == m_page)
        return;
    m_page = page;
    viewChanged();
}

// Moves by a whole view, and setPage() clamps the result: in the two-page view of 5 pages, page 4
// leads to 5, not 6. Zoomed in, the two-page flag is kept but has no effect, so the step is 1.
void CSheetPreview::nextPage()
{
    setPage(m_page + (m_twoPages && m_zoom == Zoom::Fit ? 2 : 1));
}

void CSheetPreview::previousPage()
{
    setPage(m_page - (m_twoPages && m_zoom == Zoom::Fit ? 2 : 1));
}

void CSheetPreview::setTwoPages(bool two)
{
    if (two == m_twoPages)
        return;
    m_twoPages = two;
    viewChanged();
}

void CSheetPreview::zoomIn()
{
    if (m_zoom == Zoom::Double)
        return;
    // Relies on the numeric order Fit, Actual, Double of the enum; the check above keeps the cast
    // within it.
    m_zoom = static_cast<Zoom>(static_cast<int>(m_zoom) + 1);
    viewChanged();
}

void CSheetPreview::zoomOut()
{
    if (m_zoom == Zoom::Fit)
        return;
    m_zoom = static_cast<Zoom>(static_cast<int>(m_zoom) - 1);
    viewChanged();
}

void CSheetPreview::viewChanged()
{
    updateActions();
    m_area->viewChanged();
    Q_EMIT statusTextChanged(statusText());
}

void CSheetPreview::updateActions()
{
    const bool fit = m_zoom == Zoom::Fit;
    const int step = m_twoPages && fit ? 2 : 1;
    // Disabled once the last page is in view: with two pages shown, page 4 of 5 gives 4 + 2 > 5,
    // because page 5 is already visible beside it.
    m_next->setEnabled(m_page + step <= pageCount());
    m_previous->setEnabled(m_page > 1);
    m_pages->setText(m_twoPages ? QStringLiteral("Одна страница") : QStringLiteral("Две страницы"));
    m_pages->setEnabled(fit && pageCount() > 1);
    m_zoomIn->setEnabled(m_zoom != Zoom::Double);
    m_zoomOut->setEnabled(!fit);
}

// The page area holds the focus, so this sees only the keys that the area ignores and passes up to
// its parent.
void CSheetPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Q_EMIT closeRequested();
        return;
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        previousPage();
        return;
    case Qt::Key_Home:
        setPage(1);
        return;
    case Qt::Key_End:
        setPage(pageCount());
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// --- the pages

SheetPageArea::SheetPageArea(CSheetPreview& preview)
    : QAbstractScrollArea(&preview), m_preview(preview)
{
    setObjectName(QStringLiteral("previewPages"));
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    viewport()->setPalette(p);
    viewport()->setAutoFillBackground(true);
    updateScrollBars();
}

SheetPageArea::~SheetPageArea()
{
    // Pages still queued are not drawn; the executor waits for the one being drawn.
    m_view.cancel();
}

void SheetPageArea::viewChanged()
{
    m_view.cancel();
    m_view = CancelToken();
    updateScrollBars();
    viewport()->update();
}

void SheetPageArea::dropPages()
{
    // Pages in flight belong to the old sheet.
    m_view.cancel();
    m_view = CancelToken();
    m_sheet.cancel();
    m_sheet = CancelToken();
    m_cache.clear();
    m_recent.clear();
}

QList<int> SheetPageArea::shownPages() const
{
    QList<int> pages{m_preview.m_page};
    if (m_preview.m_twoPages && m_preview.m_zoom == CSheetPreview::Zoom::Fit &&
        m_preview.m_page < m_preview.pageCount())
        pages.append(m_preview.m_page + 1);
    return pages;
}

// In the fitted view the tighter direction decides. One page of 8 by 12 inches in a 1000 by 800
// viewport allows 980 / 8 = 122 dpi across but 780 / 12 = 65 down, so 65 is used. Rounding down
// keeps the page inside the window, except where kMinimumDpi takes over.
int SheetPageArea::pageDpi() const
{
    // Exact inches: a QSize divided by 72 rounds to whole inches, and an A4 page 8 inches
    // high would be fitted past the window's bottom.
    const QSizeF inches = m_preview.m_layout.fullRect(QPageLayout::Inch).size();
    const int screen = std::max(kMinimumDpi, logicalDpiX());
    switch (m_preview.m_zoom) {
    case CSheetPreview::Zoom::Actual:
        return screen;
    case CSheetPreview::Zoom::Double:
        return 2 * screen;
    case CSheetPreview::Zoom::Fit:
        break;
    }
    const int n = int(shownPages().size());
    const QSize v = viewport()->size();
    const double across = (v.width() - (n + 1) * kGap) / (n * inches.width());
    const double down = (v.height() - 2 * kGap) / inches.height();
    return std::max(kMinimumDpi, int(std::min(across, down)));
}

QSize SheetPageArea::pagePixels(int dpi) const
{
    return sheetPaperPixels(m_preview.m_layout, dpi);
}

// The dpi is part of the key, so a page cached for another window size or zoom does not count as
// shown.
bool SheetPageArea::isPageShown(int page) const
{
    return shownPages().contains(page) && m_cache.contains(Key{page, pageDpi()});
}

void SheetPageArea::updateScrollBars()
{
    // Setting a range or value can call scrollContentsBy() at once. Without this flag a bar still
    // at pixel 300 from a zoomed view would be clamped to the last page on return to the fitted
    // view and turn the preview to it.
    m_updatingBars = true;
    if (m_preview.m_zoom == CSheetPreview::Zoom::Fit) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        horizontalScrollBar()->setRange(0, 0);
        const int step = int(shownPages().size());
        verticalScrollBar()->setRange(0, m_preview.pageCount() - 1);
        // A page-wise move of the bar turns a whole view: two pages when two are shown.
        verticalScrollBar()->setPageStep(step);
        verticalScrollBar()->setSingleStep(1);
        verticalScrollBar()->setValue(m_preview.m_page - 1);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        const QSize page = pagePixels(pageDpi());
        const QSize v = viewport()->size();
        const int wasV = verticalScrollBar()->maximum() > 0 ? verticalScrollBar()->value() : 0;
        // The gap on both sides is part of the range: a 1200 pixel page in an 800 pixel viewport
        // scrolls by 420, which leaves 10 pixels free at its right edge.
        horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kGap - v.width()));
        verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * kGap - v.height()));
        horizontalScrollBar()->setPageStep(v.width());
        verticalScrollBar()->setPageStep(v.height());
        horizontalScrollBar()->setSingleStep(20);
        verticalScrollBar()->setSingleStep(20);
        verticalScrollBar()->setValue(std::min(wasV, verticalScrollBar()->maximum()));
    }
    m_updatingBars = false;
}

void SheetPageArea::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fitted dpi follows the viewport size, so a resize usually needs the pages at a new dpi.
    viewChanged();
}

void SheetPageArea::scrollContentsBy(int, int)
{
    if (m_updatingBars)
        return;
    // In the fitted view the bar's value is the page number less one; otherwise it is a pixel
    // offset that paintEvent() reads, so a repaint is enough.
    if (m_preview.m_zoom == CSheetPreview::Zoom::Fit)
        m_preview.setPage(verticalScrollBar()->value() + 1);
    else
        viewport()->update();
}

void SheetPageArea::wheelEvent(QWheelEvent* event)
{
    if (m_preview.m_zoom != CSheetPreview::Zoom::Fit)
        return QAbstractScrollArea::wheelEvent(event);
    // Each wheel event turns one view however large its delta; a purely horizontal one has a delta
    // of 0 and turns nothing.
    const int delta = event->angleDelta().y();
    if (delta < 0)
        m_preview.nextPage();
    else if (delta > 0)
        m_preview.previousPage();
    event->accept();
}

void SheetPageArea::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int dpi = pageDpi();
    const QSize size = pagePixels(dpi);
    const QList<int> pages = shownPages();
    const bool fit = m_preview.m_zoom == CSheetPreview::Zoom::Fit;
    // Centres the pages as one block: two 400 pixel pages in a 1000 pixel viewport make 810, so
    // they start at x = 95 and 505.
    const int total = int(pages.size()) * size.width() + (int(pages.size()) - 1) * kGap;
    int x = fit ? std::max(kGap, (viewport()->width() - total) / 2)
                : std::max(kGap, (viewport()->width() - size.width()) / 2) -
                      horizontalScrollBar()->value();
    const int y = fit ? std::max(kGap, (viewport()->height() - size.height()) / 2)
                      : std::max(kGap, (viewport()->height() - size.height()) / 2) -
                            verticalScrollBar()->value();
    for (int page : pages) {
        const QRect target(QPoint(x, y), size);
        painter.fillRect(target.translated(3, 3), QColor(64, 64, 64));
        const auto it = m_cache.constFind(Key{page, dpi});
        if (it != m_cache.cend())
            painter.drawImage(target.topLeft(), *it);
        else {
            painter.fillRect(target, Qt::white);
            request(page, dpi);
        }
        painter.setPen(Qt::black);
        painter.drawRect(target.adjusted(0, 0, -1, -1));
        x += size.width() + kGap;
    }
}

qint64 SheetPageArea::keptBytes() const
{
    qint64 held = 0;
    for (const QImage& image : std::as_const(m_cache))
        held += image.sizeInBytes();
    return held;
}

void SheetPageArea::keepWithinBudget()
{
    const QList<int> shown = shownPages();
    const int dpi = pageDpi();
    const QSize page = pagePixels(dpi);
    const qint64 onScreen = qint64(page.width()) * page.height() * 4 * shown.size();
    const qint64 budget = onScreen + kKeptBytes;
    qint64 held = keptBytes();
    // The least recently drawn go first; those on screen stay whatever they cost.
    for (qsizetype i = 0; i < m_recent.size() && held > budget;) {
        const Key key = m_recent.at(i);
        if (shown.contains(key.page) && key.dpi == dpi) {
            ++i;
            continue;
        }
        held -= m_cache.value(key).sizeInBytes();
        m_cache.remove(key);
        m_recent.removeAt(i);
    }
}

void SheetPageArea::request(int page, int dpi)
{
    const Key key{page, dpi};
    if (m_pending.contains(key))
        return;
    m_pending.append(key);
    std::shared_ptr<const ContactSheet> sheet = m_preview.m_sheet;
    const QPageLayout layout = m_preview.m_layout;
    m_drawing.runThen(
        this,
        [sheet, layout, key, view = m_view] {
            // A page scrolled away before its turn is not drawn.
            if (view.isCancelled())
                return QImage();
            QImage drawn = renderSheetPage(*sheet, key.page, layout, key.dpi);
            // The page's pictures were decoded and dropped on threads of their own.
            returnFreedMemory();
            return drawn;
        },
        [this, key, sheetToken = m_sheet](QImage image) {
            delivered(key, std::move(image), sheetToken);
        });
}

void SheetPageArea::delivered(Key key, QImage image, const CancelToken& sheet)
{
    m_pending.removeAll(key);
    if (sheet.isCancelled())
        image = QImage(); // drawn from a sheet replaced since
    const QList<int> shown = shownPages();
    const int dpi = pageDpi();
    const bool wanted = shown.contains(key.page) && key.dpi == dpi;
    if (image.isNull()) {
        if (wanted)
            viewport()->update(); // asks again
        return;
    }
    m_cache.insert(key, std::move(image));
    m_recent.removeAll(key);
    m_recent.append(key);
    keepWithinBudget();
    if (wanted) {
        viewport()->update();
        Q_EMIT m_preview.pageShown(key.page);
    }
}

} // namespace lmx
