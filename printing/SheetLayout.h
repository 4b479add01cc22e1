#pragma once

#include "document/SetSettings.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace lmx {

// Where the cells of one printed sheet go, in units of 1/100 inch from the top-left of the
// printable area (y pointing down).
struct SheetLayout
{
    int width = 0;  // W: the printable area across
    int height = 0; // H: the printable area down
    int usableWidth = 0;
    int usableHeight = 0;
    int columns = 1;
    int rows = 1;
    int side = 1; // q: the square of each cell
    int offsetX = 0;
    int offsetY = 0;
    int left = 0;
    int top = 0; // the top margin, below the header when it is on
    int spacingX = 0;
    int spacingY = 0;

    static SheetLayout compute(const SetSettings& s, bool landscape);

    int perSheet() const { return columns * rows; }
    bool onePerSheet() const { return columns == 1 && rows == 1; }
    QPoint cellOrigin(int column, int row) const
    {
        return {(spacingX + side) * column + left + offsetX,
                (spacingY + side) * row + top + offsetY};
    }
};

// The number of sheets for n records with per pictures each; 1 when per covers them all
// (also for an empty set printed for its header or footer).
int sheetCount(qsizetype records, int perSheet);

// The part of a bw x bh bitmap the crop percentages keep (top, left, right, bottom).
QRect sheetCrop(int bw, int bh, int cropTop, int cropLeft, int cropRight, int cropBottom);

// The one picture of a 1 x 1 sheet: sw x sh fitted into aw x ah at (left, top), not centred.
QRect fitIntoArea(int sw, int sh, int aw, int ah, int left, int top, bool stretch);

// The lines field 11 prints as: split before 50 characters at the last blank of positions
// 49 down to 34, else after 34 characters; at most five lines, the fifth takes the rest.
QStringList splitLongField(const QString& text);

} // namespace lmx
