#pragma once

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPointF>

namespace lmx {

class ContactSheet;

// Where the sheet's printable area starts on a page of this layout, in units from the
// paper's corner (the device must paint from the paper's corner: QPrinter::setFullPage, or a
// QPdfWriter whose layout has no margins). See sheetOriginOnPaper.
QPointF sheetOriginOnPage(const QPageLayout& layout, const ContactSheet& sheet);

// Page p as an image of the whole paper at `dpi` dots per inch, white, with the sheet placed
// as a printer would place it: what the preview shows. Safe on any thread.
QImage renderSheetPage(const ContactSheet& sheet, int page, const QPageLayout& layout, int dpi);
// The paper of the layout in pixels at `dpi`.
QSize sheetPaperPixels(const QPageLayout& layout, int dpi);

// The pages from..to of a sheet with pageCount pages; 0 for either end means the first or
// the last, and a range past the end is cut to it.
QList<int> sheetPageRange(int pageCount, int from = 0, int to = 0);

} // namespace lmx
