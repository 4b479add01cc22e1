#include "printing/SheetPrinting.h"

#include "printing/ContactSheet.h"

#include <QPainter>

#include <algorithm>

namespace lmx {

QPointF sheetOriginOnPage(const QPageLayout& layout, const ContactSheet& sheet)
{
    const QRectF paper = layout.fullRectPoints();
    const QMarginsF minimum = layout.minimumMargins();
    const double toUnits = 100.0 / 72.0;
    // The minimum margins come in the layout's own unit, unlike the paper size, which is asked for
    // in points. The lambda gives how many of that unit make an inch: 5 mm become 5 * 100 / 25.4,
    // about 19.7 sheet units.
    const double marginUnits = 100.0 / [&] {
        switch (layout.units()) {
        case QPageLayout::Millimeter:
            return 25.4;
        case QPageLayout::Point:
            return 72.0;
        case QPageLayout::Inch:
            return 1.0;
        case QPageLayout::Pica:
            return 6.0;
        case QPageLayout::Didot:
            return 67.55;
        case QPageLayout::Cicero:
            return 5.63;
        }
        return 72.0;
    }();
    return sheetOriginOnPaper(paper.size() * toUnits, minimum * marginUnits,
                              QSize(sheet.layout().width, sheet.layout().height));
}

QSize sheetPaperPixels(const QPageLayout& layout, int dpi)
{
    const QSizeF points = layout.fullRectPoints().size();
    // An A4 layout of 595 x 842 points at 96 dpi gives 793 x 1123 pixels. At least one pixel each
    // way keeps the size valid for an empty layout.
    return QSize(std::max(1, qRound(points.width() * dpi / 72.0)),
                 std::max(1, qRound(points.height() * dpi / 72.0)));
}

QImage renderSheetPage(const ContactSheet& sheet, int page, const QPageLayout& layout, int dpi)
{
    dpi = std::max(1, dpi);
    QImage image(sheetPaperPixels(layout, dpi), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // A new QImage has undefined pixels, so the paper has to be filled before drawing.
    image.fill(Qt::white);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    // The resolution must be set before logicalDpiX() is read and the painter is opened, since
    // both take the scale from the image. 96 dpi is stored as 3780 dots per metre and reads back
    // as 96.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    PrefetchingSheetPictures pictures(sheet.pictureRequests(page, image.logicalDpiX() / 100.0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    placeSheetUnits(painter, sheetOriginOnPage(layout, sheet));
    sheet.paintPage(painter, page, pictures);
    painter.end();
    return image;
}

QList<int> sheetPageRange(int pageCount, int from, int to)
{
    // With 5 pages, 3 to 9 gives 3, 4, 5, and 0 to 0 gives all five. A start past the last page
    // gives an empty list.
    const int first = std::max(1, from);
    const int last = to <= 0 ? pageCount : std::min(to, pageCount);
    QList<int> pages;
    for (int p = first; p <= last; ++p)
        pages.append(p);
    return pages;
}

} // namespace lmx
