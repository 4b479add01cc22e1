#include "printing/ContactSheet.h"

#include "document/Fields.h"
#include "imaging/FitIntoSquare.h"
#include "platform/FileNameBytes.h"
#include "platform/ShownText.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lmx {
namespace {

// Text is laid out at this multiple of its size and drawn scaled down: a font's pixel size is
// a whole number, and 12 units would otherwise round the face by up to 5 per cent.
constexpr int kTextScale = 32;
// Printers get no more picture detail than this: 300 dpi.
constexpr double kMaxPixelsPerUnit = 3.0;

bool flag(const SetSettings& s, IntSetting setting)
{
    return s.get(setting) != 0;
}

// Field 1 without its extension: the part between the last path separator and the last dot.
QStringView nameShown(QStringView name, bool withExtension)
{
    if (withExtension)
        return name;
    const qsizetype start = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < start ? name.sliced(start) : name.sliced(start, dot - start);
}

// Field 11 is split by its first 250 characters at most (four lines of 50, then the fifth
// line's start); the rest only lengthens the fifth line.
constexpr qsizetype kLongFieldSplitReach = 250;

// The determinant is the factor by which areas grow, so its root is the mean scale, unaffected by
// rotation: 3 by 3 gives 9, hence 3.
double pixelsPerUnit(const QPainter& painter)
{
    const QTransform t = painter.combinedTransform();
    return std::sqrt(std::abs(t.determinant()));
}

QFont baseFont()
{
    QFont font(QStringLiteral("Arial"));
    // Liberation Sans is Arial's metric twin; named too for machines without the alias.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    // Widths must not depend on the device's resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// Line height as a multiple of the pixel size, measured once at a large size to keep rounding
// small. textFont divides by it, so it must never be zero.
qreal lineToEm()
{
    static const qreal ratio = [] {
        QFont probe = baseFont();
        probe.setPixelSize(1000);
        const qreal line = QFontMetricsF(probe).height();
        return line > 0 ? line / 1000.0 : 1.0;
    }();
    return ratio;
}

} // namespace

// The page count reads m_layout, so m_layout must be declared before m_pageCount: members are
// initialised in order of declaration.
ContactSheet::ContactSheet(const SetSettings& settings, const CRecordTable& shown, bool landscape,
                           const QString& setFilePath)
    : m_settings(settings), m_records(shown), m_setFilePath(setFilePath), m_landscape(landscape),
      m_layout(SheetLayout::compute(settings, landscape)),
      m_pageCount(sheetCount(shown.recordCount(), m_layout.perSheet()))
{}

QString ContactSheet::nothingToPrintMessage()
{
    return QStringLiteral("Нет объектов для вывода на печать!");
}

QString ContactSheet::documentTitle() const
{
    const QString name = QFileInfo(m_setFilePath).fileName();
    return name.isEmpty() ? QStringLiteral("Без имени") : name;
}

// A header or footer alone is enough, even with no records.
bool ContactSheet::hasSomethingToPrint() const
{
    return !m_records.isEmpty() || flag(m_settings, IntSetting::giPrAdv1) ||
           flag(m_settings, IntSetting::giPrAdv2);
}

// Pages count from 1 and the range excludes its end. With 12 per sheet and 30 records, page 3
// gives {24, 30}; page 4 starts at 36, is clamped to 30 and comes out empty.
std::pair<qsizetype, qsizetype> ContactSheet::pageRange(int page) const
{
    const qsizetype per = m_layout.perSheet();
    const qsizetype n = m_records.recordCount();
    const qsizetype first = std::clamp<qsizetype>(qsizetype(page - 1) * per, 0, n);
    return {first, std::min(first + per, n)};
}

// Pixels the longer side of the whole picture needs so that its cropped part still fills the cell.
// For a side of 200 units at 3 pixels per unit with 25 per cent cut off left and right, half is
// kept, so 200 * 3 * 2 = 1200.
int ContactSheet::pictureSide(double pixelsPerUnit) const
{
    const double scale = std::clamp(pixelsPerUnit, 0.01, kMaxPixelsPerUnit);
    const SheetLayout& g = m_layout;
    const int area = g.onePerSheet()
                         ? std::max(g.usableWidth - g.spacingX, g.usableHeight - g.spacingY)
                         : g.side;
    // The cropped part is what fills the cell: the whole picture needs that much more.
    const int keptAcross =
        100 - m_settings.get(IntSetting::giPrint2) - m_settings.get(IntSetting::giPrint3);
    const int keptDown =
        100 - m_settings.get(IntSetting::giPrint1) - m_settings.get(IntSetting::giPrint4);
    // The lower bound of 1 avoids a division by zero when the crops add up to 100 or more.
    const double crop = 100.0 / std::max(1, std::min(keptAcross, keptDown));
    return std::max(1, int(std::ceil(std::max(1, area) * scale * crop)));
}

// These are the same requests paintCell later takes, in the same order. They match only if
// pixelsPerUnit is the scale of the painter used then, because the side depends on it.
QList<SheetPictureRequest> ContactSheet::pictureRequests(int page, double pixelsPerUnit) const
{
    const auto [first, end] = pageRange(page);
    const int side = pictureSide(pixelsPerUnit);
    QList<SheetPictureRequest> requests;
    requests.reserve(end - first);
    for (qsizetype i = first; i < end; ++i)
        requests.append({m_records.field(FieldImageFile, i), side, m_setFilePath});
    return requests;
}

void ContactSheet::paintPage(QPainter& painter, int page, SheetPictures& pictures) const
{
    const auto [first, end] = pageRange(page);
    const int side = pictureSide(pixelsPerUnit(painter));
    const int columns = m_layout.columns;
    for (qsizetype i = first; i < end; ++i) {
        const qsizetype cell = i - first;
        // Cells fill row by row: with 3 columns, cell 7 is column 1, row 2.
        const QPoint origin = m_layout.cellOrigin(int(cell % columns), int(cell / columns));
        paintCell(painter, i, origin, side, pictures);
    }
    paintHeaderFooter(painter, page);
}

void ContactSheet::paintCell(QPainter& painter, qsizetype record, QPoint origin, int pictureSide,
                             SheetPictures& pictures) const
{
    const SetSettings& s = m_settings;
    const SheetLayout& g = m_layout;
    const int textHeight = s.get(IntSetting::giPrAdv5);
    QRect drawn;
    bool loaded = false;
    {
        // The bitmap lives for this cell only.
        const SheetPicture picture =
            pictures.take({m_records.field(FieldImageFile, record), pictureSide, m_setFilePath});
        loaded = picture.ok();
        if (!loaded) {
            drawTextLine(painter, origin.x(), origin.y(), textHeight,
                         QStringLiteral("Нет изображения"));
        } else {
            const QSize full = picture.fullSize;
            const QRect crop = sheetCrop(full.width(), full.height(), s.get(IntSetting::giPrint1),
                                         s.get(IntSetting::giPrint2), s.get(IntSetting::giPrint3),
                                         s.get(IntSetting::giPrint4));
            const bool stretch = flag(s, IntSetting::giPrint7);
            drawn = g.onePerSheet()
                        ? fitIntoArea(crop.width(), crop.height(), g.usableWidth - g.spacingX,
                                      g.usableHeight - g.spacingY, g.left, g.top, stretch)
                        : FitIntoSquare(crop.width(), crop.height(), g.side, origin.x(), origin.y(),
                                        stretch);
            if (!drawn.isEmpty() && !crop.isEmpty()) {
                // The crop is in pixels of the full-size picture, while the bitmap held may be
                // smaller. With 4000 pixels reduced to 1000, a crop starting at 800 is read from
                // 200.
                const double kx = double(picture.image.width()) / full.width();
                const double ky = double(picture.image.height()) / full.height();
                const QRectF held(crop.x() * kx, crop.y() * ky, crop.width() * kx,
                                  crop.height() * ky);
                painter.save();
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(drawn), picture.image, held);
                painter.restore();
            }
        }
    }
    const bool right = s.get(IntSetting::giPrAdv6) == 1;
    // Without a picture the text keeps to the square's edge.
    const bool fromPicture = loaded && (flag(s, IntSetting::giPrAdv10) || g.onePerSheet());
    // Text follows either the edge of the picture as drawn or the fixed square of the cell. A
    // single picture per sheet is fitted to the whole usable area rather than a square, so there
    // the text follows the picture whenever it loaded.
    QPoint start;
    if (fromPicture)
        start = right ? QPoint(drawn.x() + drawn.width() + 5, drawn.y())
                      : QPoint(drawn.x(), drawn.y() + drawn.height() + 2);
    else
        start = right ? QPoint(origin.x() + g.side + 6, origin.y())
                      : QPoint(origin.x(), origin.y() + g.side);
    paintTexts(painter, record, start);
}

qsizetype ContactSheet::charactersShown(int x, int height) const
{
    const QFontMetricsF metrics(textFont(height, kTextScale));
    return charactersThatCanShow(m_layout.width - x, metrics.height() / kTextScale);
}

void ContactSheet::paintTexts(QPainter& painter, qsizetype record, QPoint start) const
{
    const SetSettings& s = m_settings;
    const int height = s.get(IntSetting::giPrAdv5);
    // Characters past the printable area's edge cannot show: a text of any length costs no
    // more than the line it is drawn on.
    const qsizetype shown = charactersShown(start.x(), height);
    int y = start.y();
    for (int f = 0; f < kFieldCount; ++f) {
        if (!flag(s, printField(f)))
            continue;
        const QString& stored = m_records.field(f, record);
        QStringView value = stored;
        QString decoded; // what a path not in UTF-8 shows, alive while value looks at it
        if (f == FieldName) {
            value = nameShown(value, flag(s, IntSetting::giPrint8));
        } else if (f == FieldImageFile && carriesRawBytes(stored)) {
            decoded = displayedFileName(stored);
            value = decoded;
        }
        const QString prefix =
            s.showFieldName(f) ? firstCharacters(s.fieldName(f), u":  ", shown) : QString();
        if (f != FieldUser10) {
            drawTextLine(painter, start.x(), y, height, firstCharacters(prefix, value, shown));
            y += height;
            continue;
        }
        const QStringList lines =
            splitLongField(value.left(kLongFieldSplitReach + shown).toString());
        for (qsizetype l = 0; l < lines.size(); ++l) {
            drawTextLine(
                painter, start.x(), y, height,
                firstCharacters(l == 0 ? QStringView(prefix) : QStringView(), lines.at(l), shown));
            y += height;
        }
    }
}

void ContactSheet::paintHeaderFooter(QPainter& painter, int page) const
{
    const SetSettings& s = m_settings;
    const SheetLayout& g = m_layout;
    if (flag(s, IntSetting::giPrAdv1)) {
        const int height = s.get(IntSetting::giPrAdv3);
        const QString& text = s.get(StrSetting::gsPrAdv1);
        drawTextLine(painter, g.left + (g.usableWidth - textWidth(text, height)) / 2,
                     s.get(IntSetting::giPrAdv13), height, text);
    }
    if (flag(s, IntSetting::giPrAdv2)) {
        const int height = s.get(IntSetting::giPrAdv4);
        QString text = s.get(StrSetting::gsPrAdv2);
        // Added before the width is measured, so that the number is centred together with the
        // text.
        if (flag(s, IntSetting::giPrAdv7))
            text += u' ' + QString::number(page);
        drawTextLine(painter, g.left + (g.usableWidth - textWidth(text, height)) / 2,
                     g.height - height, height, text);
    }
}

// The height is that of a whole line, not the font's pixel size. If lines are 1.15 times the size,
// height 12 at scale 32 gives 384 / 1.15, rounded to 334. A height or scale of zero or less leaves
// the font's default size.
QFont ContactSheet::textFont(int height, int scale)
{
    QFont font = baseFont();
    if (scale > 0 && height > 0)
        font.setPixelSize(std::max(1, qRound(height * scale / lineToEm())));
    return font;
}

// Measures with the same enlarged font drawTextLine uses, so centred text lands where it was
// computed.
int ContactSheet::textWidth(const QString& text, int height)
{
    const QFontMetricsF metrics(textFont(height, kTextScale));
    return qRound(metrics.horizontalAdvance(text) / kTextScale);
}

void ContactSheet::drawTextLine(QPainter& painter, int x, int y, int height, const QString& text)
{
    if (text.isEmpty())
        return;
    const QFont font = textFont(height, kTextScale);
    painter.save();
    // Moving comes before scaling, so x and y stay in sheet units while the glyphs shrink back to
    // size.
    painter.translate(x, y);
    painter.scale(1.0 / kTextScale, 1.0 / kTextScale);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText places the baseline; adding the ascent makes y the top of the line.
    painter.drawText(QPointF(0, QFontMetricsF(font).ascent()), text);
    painter.restore();
}

void placeSheetUnits(QPainter& painter, QPointF originUnits)
{
    const QPaintDevice* device = painter.device();
    const double sx = device ? device->logicalDpiX() / 100.0 : 1.0;
    const double sy = device ? device->logicalDpiY() / 100.0 : 1.0;
    // The translation is applied to coordinates before the scale, so the origin is given in units:
    // at 600 dpi the scale is 6 and an origin of 25 lands at pixel 150. Any earlier world
    // transform is replaced.
    QTransform t = QTransform::fromScale(sx, sy);
    t.translate(originUnits.x(), originUnits.y());
    painter.setTransform(t);
}

// Centres the sheet but never starts inside the minimum margin. Paper 827 wide with an area of 800
// would leave 13.5 on the left; a minimum of 20 moves the origin to 20.
QPointF sheetOriginOnPaper(QSizeF paperUnits, QMarginsF minimumMargins, QSize areaUnits)
{
    return {std::max(minimumMargins.left(), (paperUnits.width() - areaUnits.width()) / 2),
            std::max(minimumMargins.top(), (paperUnits.height() - areaUnits.height()) / 2)};
}

} // namespace lmx
