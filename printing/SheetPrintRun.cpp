#include "printing/SheetPrintRun.h"

#include "printing/ContactSheet.h"
#include "printing/SheetPictures.h"
#include "printing/SheetPrinting.h"

#include <QPagedPaintDevice>

namespace lmx {

SheetPrintRun::SheetPrintRun(QPagedPaintDevice& device, const ContactSheet& sheet, QList<int> pages)
    : m_device(device), m_sheet(sheet), m_pages(std::move(pages))
{}

SheetPrintRun::~SheetPrintRun()
{
    finish();
}

bool SheetPrintRun::printPage(qsizetype index)
{
    if (m_failed || index != m_next || index >= m_pages.size())
        return false;
    if (index == 0) {
        if (!m_painter.begin(&m_device)) {
            m_failed = true;
            return false;
        }
        const double pixelsPerUnit = m_device.logicalDpiX() / 100.0;
        QList<SheetPictureRequest> sequence;
        for (int page : m_pages)
            sequence.append(m_sheet.pictureRequests(page, pixelsPerUnit));
        m_pictures = std::make_unique<PrefetchingSheetPictures>(std::move(sequence));
        m_origin = sheetOriginOnPage(m_device.pageLayout(), m_sheet);
    } else if (!m_device.newPage()) {
        m_failed = true;
        return false;
    }
    m_painter.save();
    placeSheetUnits(m_painter, m_origin);
    m_sheet.paintPage(m_painter, m_pages.at(index), *m_pictures);
    m_painter.restore();
    ++m_next;
    return true;
}

bool SheetPrintRun::finish()
{
    // Decodes still ahead are of pages that will not be printed.
    m_pictures.reset();
    if (m_painter.isActive() && !m_painter.end())
        m_failed = true;
    return !m_failed && m_next > 0;
}

} // namespace lmx
