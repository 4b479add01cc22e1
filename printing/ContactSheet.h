#pragma once

#include "document/CRecordTable.h"
#include "document/SetSettings.h"
#include "printing/SheetLayout.h"
#include "printing/SheetPictures.h"

#include <QFont>
#include <QList>
#include <QString>

class QPainter;

namespace lmx {

// One printing run of a final set: a copy of the records shown and of the set's settings,
// taken when printing or the preview starts, so that the page count stays fixed and pages
// can be drawn on any thread while the set goes on changing.
//
//     ContactSheet sheet(doc.settings(), doc.finalSet(), landscape);
//     if (!sheet.hasSomethingToPrint()) { ui.notify(ContactSheet::nothingToPrintMessage()); ... }
//     placeSheetUnits(painter, ...);               // 1/100 inch at the printable area
//     sheet.paintPage(painter, 1, pictures);
class ContactSheet
{
public:
    // `setFilePath`: the set's file, where relative picture paths are also looked for.
    ContactSheet(const SetSettings& settings, const CRecordTable& shown, bool landscape,
                 const QString& setFilePath = {});

    static QString nothingToPrintMessage();
    // The title of a document of these sheets: the set file's name, "Без имени" for a set
    // never saved.
    QString documentTitle() const;
    // False for an empty set without header and footer: nothing is printed, no preview opens.
    bool hasSomethingToPrint() const;
    int pageCount() const { return m_pageCount; }
    bool landscape() const { return m_landscape; }
    const SheetLayout& layout() const { return m_layout; }
    const SetSettings& settings() const { return m_settings; }
    qsizetype recordCount() const { return m_records.recordCount(); }
    const CRecordTable& records() const { return m_records; }

    // Records [first, end) of page p (from 1); empty past the last record.
    std::pair<qsizetype, qsizetype> pageRange(int page) const;

    // The pictures page p asks for, in drawing order, for a device with that many pixels per
    // unit (printers are served at no more than 300 dpi).
    QList<SheetPictureRequest> pictureRequests(int page, double pixelsPerUnit) const;
    int pictureSide(double pixelsPerUnit) const;

    // Draws page p. The painter must map one unit to 1/100 inch with the origin at the
    // top-left of the printable area (placeSheetUnits). Pictures are asked for in the order
    // of pictureRequests() with the painter's own scale.
    void paintPage(QPainter& painter, int page, SheetPictures& pictures) const;

    // "Arial" (Liberation Sans on Linux) whose line, ascent plus descent, is `height` units,
    // set up for drawing at `scale` times that size.
    static QFont textFont(int height, int scale = 1);
    // The width of the text in units with the font of that height.
    static int textWidth(const QString& text, int height);
    // Draws a line of text with its top-left at (x, y), in units.
    static void drawTextLine(QPainter& painter, int x, int y, int height, const QString& text);
    // How many characters of a record's line of that height from x could show before the
    // printable area ends; those past it are neither laid out nor drawn.
    qsizetype charactersShown(int x, int height) const;

private:
    void paintCell(QPainter& painter, qsizetype record, QPoint origin, int pictureSide,
                   SheetPictures& pictures) const;
    void paintTexts(QPainter& painter, qsizetype record, QPoint start) const;
    void paintHeaderFooter(QPainter& painter, int page) const;

    SetSettings m_settings;
    CRecordTable m_records;
    QString m_setFilePath;
    bool m_landscape = false;
    SheetLayout m_layout;
    int m_pageCount = 1;
};

// Sets the painter to units of 1/100 inch whose origin lies originUnits from the device's
// own origin (the paper's corner for QPrinter::setFullPage and a QPdfWriter without margins).
void placeSheetUnits(QPainter& painter, QPointF originUnits);

// Where the printable area of the settings (width x height units) starts on a paper of
// paperUnits whose edges the device cannot print within minimumMargins: centred, as a
// printer's printable area lies on its paper, but never inside the unprintable edge; a
// paper smaller than the area cuts off what runs past its far edges.
QPointF sheetOriginOnPaper(QSizeF paperUnits, QMarginsF minimumMargins, QSize areaUnits);

} // namespace lmx
