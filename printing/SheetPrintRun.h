#pragma once

#include <QList>
#include <QPainter>
#include <QPointF>

#include <memory>

class QPagedPaintDevice;

namespace lmx {

class ContactSheet;
class PrefetchingSheetPictures;

// One printing run of some pages of a sheet onto a paged device, a page at a time, the
// pictures of the coming cells decoded ahead in parallel within their memory budget. The
// device must paint from the paper's corner (QPrinter::setFullPage, or a QPdfWriter whose
// layout has no margins). Its calls may come from any thread, but all from the same one and
// while that thread lives: the device's fonts belong to the thread that started it.
//
//     SheetPrintRun run(device, sheet, sheetPageRange(sheet.pageCount()));
//     for (qsizetype i = 0; i < run.pageCount(); ++i)
//         if (!run.printPage(i)) ...
//     if (!run.finish()) ...
class SheetPrintRun
{
public:
    // `pages`: page numbers from 1, printed in that order, one device page each.
    SheetPrintRun(QPagedPaintDevice& device, const ContactSheet& sheet, QList<int> pages);
    ~SheetPrintRun();
    SheetPrintRun(const SheetPrintRun&) = delete;
    SheetPrintRun& operator=(const SheetPrintRun&) = delete;

    qsizetype pageCount() const { return m_pages.size(); }
    qsizetype pagesPrinted() const { return m_next; }
    // Prints the index-th page of the run, in order from 0; the first starts the device.
    // False when the device could not be started or refused a new page.
    bool printPage(qsizetype index);
    // Ends the device's job; false when it failed or a page did. Pages not printed yet are
    // left out. Harmless when called again or before any page.
    bool finish();
    bool isStarted() const { return m_painter.isActive(); }

private:
    QPagedPaintDevice& m_device;
    const ContactSheet& m_sheet;
    QList<int> m_pages;
    QPainter m_painter;
    std::unique_ptr<PrefetchingSheetPictures> m_pictures;
    QPointF m_origin;
    qsizetype m_next = 0;
    bool m_failed = false;
};

} // namespace lmx
