#include "views/PaneLayout.h"

#include "imaging/FitIntoSquare.h"

#include <algorithm>

namespace lmx::pane {

int rowsThatFit(int clientHeight, const Geometry& g)
{
    const int pitch = g.side + g.spacing;
    if (pitch <= 0)
        return 1;
    // The last row needs no spacing below it, so one is added first: height 430, side 100 and
    // spacing 10 give 440 / 110 = 4 rows.
    return std::max(1, (clientHeight + g.spacing) / pitch);
}

int unitsPerImage(qsizetype n)
{
    if (n <= 0)
        return kScrollRange;
    qsizetype u = kScrollRange / n;
    // A quotient of 5 becomes 4, while 1 stays 1; long lists that give 0 are raised to 1 below.
    if (u >= 2)
        --u;
    return static_cast<int>(std::max<qsizetype>(u, 1));
}

VisibleRange visibleRange(int position, int units, int rows, qsizetype n)
{
    const qsizetype top = position / std::max(units, 1);
    VisibleRange r;
    r.first = std::min(top, n);
    r.end = top + rows;
    // With zero rows one entry is still included, unless the list has ended.
    if (r.end == r.first)
        ++r.end;
    r.end = std::min(r.end, n);
    return r;
}

int maxScrollPosition(int units, int rows)
{
    const qint64 page = qint64(units) * rows;
    return static_cast<int>(std::max<qint64>(0, kScrollRange - page));
}

FrameCorners selectionFrame(const Geometry& g, int rowTopY, int clientRight)
{
    FrameCorners f;
    f.left = g.left - g.left / 2;
    f.top = rowTopY - g.top / 2;
    f.right = clientRight - g.left / 2;
    f.bottom = rowTopY + g.side + g.spacing / 2;
    return f;
}

int rowUnderPoint(int y, const Geometry& g, int lastVisibleRow)
{
    const int pitch = g.side + g.spacing;
    if (pitch <= 0)
        return 0;
    const int row = (y - g.top) / pitch; // C++ division truncates toward zero
    // Because of the truncation, a point less than one pitch above the first row still counts as
    // row 0: with top 10 and pitch 110, y = 0 gives 0 and y = -100 gives -1.
    if (y - g.top < 0 && row < 0)
        return -1;
    return std::min(row, lastVisibleRow);
}

QRect thumbnailRect(int width, int height, const Geometry& g, int rowTopY, bool stretch)
{
    return FitIntoSquare(width, height, g.side, g.left, rowTopY, stretch);
}

QStringView shownName(QStringView name, bool withExtension)
{
    if (withExtension)
        return name;
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const qsizetype start = slash + 1;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < start)
        return name.sliced(start);
    return name.sliced(start, dot - start);
}

QSize previewArea(int clientWidth, int clientHeight)
{
    const int w = clientWidth - 10;
    const int h = clientHeight - 10;
    if (w < 100 || h < 100)
        return {};
    return {w, h};
}

QRect previewCrop(int bw, int bh, int cropTop, int cropLeft, int cropRight, int cropBottom)
{
    const qint64 left = qint64(bw) * cropLeft / 100;
    const qint64 top = qint64(bh) * cropTop / 100;
    // Right and bottom are percentages cut from the far edge: width 333 with 10 left and 10 right
    // starts at 33 and keeps 267.
    const qint64 width = bw - qint64(bw) * cropRight / 100 - left;
    const qint64 height = bh - qint64(bh) * cropBottom / 100 - top;
    return QRect(int(left), int(top), int(width), int(height));
}

// Shrinks to fit but never enlarges. The longer side is fitted first, then the other is checked:
// 1000 by 900 in 800 by 600 becomes 800 by 720, then 666 by 600. The 5 added to x and y is half of
// the 10 that previewArea() takes off.
QRect previewRect(QSize source, QSize area)
{
    const int sw = source.width();
    const int sh = source.height();
    const int aw = area.width();
    const int ah = area.height();
    if (sw <= 0 || sh <= 0 || aw <= 0 || ah <= 0)
        return {};
    const float r = float(sw) / float(sh);
    int dw = sw;
    int dh = sh;
    if (sw < sh) {
        if (sh > ah) {
            dh = ah;
            dw = int(float(ah) * r);
        }
        if (dw > aw) {
            dw = aw;
            dh = int(float(aw) / r);
        }
    } else {
        if (sw > aw) {
            dw = aw;
            dh = int(float(aw) / r);
        }
        if (dh > ah) {
            dh = ah;
            dw = int(float(ah) * r);
        }
    }
    const int x = aw - dw >= 2 ? (aw - dw) / 2 + 5 : 5;
    const int y = ah - dh >= 2 ? (ah - dh) / 2 + 5 : 5;
    return QRect(x, y, dw, dh);
}

QPoint previewAnimationPos(QSize picture, QSize area)
{
    const int dx = area.width() - picture.width();
    const int dy = area.height() - picture.height();
    return QPoint(dx >= 2 ? dx / 2 + 5 : 5, dy >= 2 ? dy / 2 + 5 : 5);
}

// Expects a list with entries: for n = 0, End gives -1 while Home gives 0.
qsizetype navigate(NavKey key, qsizetype current, qsizetype n, int rows)
{
    switch (key) {
    case NavKey::PageUp:
        return std::max<qsizetype>(current - rows, 0);
    case NavKey::PageDown:
        return std::min<qsizetype>(current + rows, n - 1);
    case NavKey::Home:
        return 0;
    case NavKey::End:
        return n - 1;
    case NavKey::Up:
        return std::max<qsizetype>(current - 1, 0);
    case NavKey::Down:
        return std::min<qsizetype>(current + 1, n - 1);
    }
    return current;
}

int manualSortOffset(NavKey key)
{
    switch (key) {
    case NavKey::PageUp:
        return -10;
    case NavKey::PageDown:
        return 10;
    case NavKey::Home:
        return 0;
    case NavKey::End:
        return 100;
    case NavKey::Up:
        return -1;
    case NavKey::Down:
        return 1;
    }
    return 1;
}

} // namespace lmx::pane
