/*
 * Works out the geometry of a printed sheet: the grid of square cells, the number of sheets, the
 * part of a bitmap that a crop keeps, the size of a lone picture and the line breaks of a long
 * text. compute() turns the settings into a SheetLayout, whose cellOrigin() then places each cell
 * from the stored fields. The functions share no state, and their results are whole numbers with
 * fractions cut off.
 */
#include "printing/SheetLayout.h"

#include <algorithm>
#include <limits>

namespace lmx {

SheetLayout SheetLayout::compute(const SetSettings& s, bool landscape)
{
    SheetLayout g;
    const int longer = s.get(IntSetting::giPrAdv8);
    const int shorter = s.get(IntSetting::giPrAdv9);
    g.width = landscape ? longer : shorter;
    g.height = landscape ? shorter : longer;
    g.columns = std::max(1, s.get(IntSetting::giPrint5));
    g.rows = std::max(1, s.get(IntSetting::giPrint6));
    g.left = s.get(IntSetting::giPrAdv14);
    g.spacingX = s.get(IntSetting::giPrAdv11);
    g.spacingY = s.get(IntSetting::giPrAdv12);
    const int topMargin = s.get(IntSetting::giPrAdv13);
    const bool header = s.get(IntSetting::giPrAdv1) != 0;
    const bool footer = s.get(IntSetting::giPrAdv2) != 0;
    const int headerBand = header ? 10 + s.get(IntSetting::giPrAdv3) : 0;
    const int footerBand = footer ? 10 + s.get(IntSetting::giPrAdv4) : 0;

    g.usableWidth = g.width - g.left;
    g.usableHeight = g.height - topMargin - headerBand - footerBand;
    // The largest square that fits both ways, spacing included. With 750 x 1000 usable units, 2
    // columns, 3 rows and spacing 10 the limits are 365 and 323, so side is 323. The lower bound
    // keeps it positive when margins and spacing use up the area.
    g.side = std::max(
        1, std::min(g.usableWidth / g.columns - g.spacingX, g.usableHeight / g.rows - g.spacingY));
    const int restX = g.usableWidth - (g.spacingX + g.side) * g.columns;
    const int restY = g.usableHeight - (g.spacingY + g.side) * g.rows;
    // Half of what the grid leaves over centres it: in that example 84 across gives 42, while 1
    // down gives 0. A negative rest, possible once side was raised to 1, gives 0 too.
    g.offsetX = restX > 1 ? restX / 2 : 0;
    g.offsetY = restY > 1 ? restY / 2 : 0;
    g.top = topMargin + headerBand;
    return g;
}

int sheetCount(qsizetype records, int perSheet)
{
    perSheet = std::max(1, perSheet);
    // Also catches zero records. Past this point a remainder costs one more sheet: 25 records at
    // 12 per sheet give 2 + 1.
    if (perSheet >= records)
        return 1;
    const qsizetype pages = records / perSheet + (records % perSheet ? 1 : 0);
    return int(std::min<qsizetype>(pages, std::numeric_limits<int>::max()));
}

QRect sheetCrop(int bw, int bh, int cropTop, int cropLeft, int cropRight, int cropBottom)
{
    // Products in 64 bits: a 100000-pixel side times 49 still fits an int, but the rule must
    // not depend on that.
    const auto part = [](int side, int percent) { return int(qint64(side) * percent / 100); };
    const int sx = part(bw, cropLeft);
    const int sy = part(bh, cropTop);
    // Each share is cut to whole pixels by itself: 333 pixels with 10 percent off both sides keep
    // 333 - 33 - 33 = 267. Crops that overlap would go negative, hence the clamp below.
    const int sw = bw - part(bw, cropRight) - sx;
    const int sh = bh - part(bh, cropBottom) - sy;
    return QRect(sx, sy, std::max(0, sw), std::max(0, sh));
}

QRect fitIntoArea(int sw, int sh, int aw, int ah, int left, int top, bool stretch)
{
    // Keeps the ratio below from dividing by zero.
    if (sw <= 0 || sh <= 0)
        return QRect(left, top, 0, 0);
    const double ratio = double(float(sw) / float(sh));
    int dw = sw;
    int dh = sh;
    // A source that is not larger than the area along its longer side may still be larger
    // along the other one (a nearly square photo on a landscape sheet): it is reduced too, so
    // that the picture never runs past the printable area.
    const bool tooLarge = sw > aw || sh > ah;
    // The longer side takes the area's size first and the other follows from the ratio; if that
    // overshoots, the other side decides. 1000 x 900 in 1000 x 700 ends as 777 x 700. Without
    // stretch, a source that fits keeps its size.
    if (sw >= sh) {
        if (tooLarge || stretch) {
            dw = aw;
            dh = int(aw / ratio);
            if (dh > ah) {
                dh = ah;
                dw = int(ah * ratio);
            }
        }
    } else if (tooLarge || stretch) {
        dh = ah;
        dw = int(ah * ratio);
        if (dw > aw) {
            dw = aw;
            dh = int(aw / ratio);
        }
    }
    return QRect(left, top, std::max(0, dw), std::max(0, dh));
}

QStringList splitLongField(const QString& text)
{
    constexpr qsizetype kWhole = 50;
    constexpr qsizetype kFirstLook = 49;
    constexpr qsizetype kLastLook = 34;
    constexpr int kMaxLines = 5;
    QStringList lines;
    QString rest = text;
    // More than 50 characters remain here, so index 49 exists. A blank stays at the end of its
    // line: with 60 characters and the last usable blank at index 40, the line takes 41 and 19
    // remain.
    while (rest.size() > kWhole && lines.size() < kMaxLines - 1) {
        qsizetype cut = kLastLook;
        qsizetype resume = kLastLook;
        for (qsizetype b = kFirstLook; b >= kLastLook; --b) {
            if (rest.at(b) == u' ') {
                cut = b + 1;
                resume = b + 1;
                break;
            }
        }
        lines.append(rest.left(cut));
        rest = rest.mid(resume);
    }
    lines.append(rest);
    return lines;
}

} // namespace lmx
