#pragma once

#include <QRect>
#include <QString>

namespace lmx::pane {

// Both panes scroll over a fixed range, whatever the size of the set, so a repaint costs the
// visible rows only.
inline constexpr int kScrollRange = 32000;
inline constexpr int kFinalExtent = 3000;       // horizontal extent of the final pane
inline constexpr int kPreliminaryExtent = 1000; // and of the preliminary pane
inline constexpr int kLineStepX = 100;          // Left / Right scroll this far

// The view settings a repaint reads: Q giView1, T giView6, M giView7, S giView8, F giView9.
struct Geometry
{
    int side = 160;
    int top = 10;
    int left = 15;
    int spacing = 10;
    int textHeight = 16;
};

// Whole rows that fit into the client height; at least one.
int rowsThatFit(int clientHeight, const Geometry& g);

// Scroll units per image for a set of n records.
int unitsPerImage(qsizetype n);

// Records drawn for scroll position p: [first, end).
struct VisibleRange
{
    qsizetype first = 0;
    qsizetype end = 0;
};
VisibleRange visibleRange(int position, int units, int rows, qsizetype n);

// Largest scroll position: the range less one page of rows.
int maxScrollPosition(int units, int rows);

// Top of the k-th row on screen.
inline int rowTop(const Geometry& g, int k)
{
    return g.top + (g.side + g.spacing) * k;
}

// x where the text column of a row starts.
inline int textStartX(const Geometry& g)
{
    return g.side + 2 * g.left;
}

// The selection frame of the row with top y in a pane whose client area ends at clientRight:
// a closed line through the four corners of the returned rectangle (right() and bottom() are
// the corner coordinates themselves, not one pixel less).
struct FrameCorners
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
FrameCorners selectionFrame(const Geometry& g, int rowTopY, int clientRight);

// Row under a client y, limited to the last visible row. Negative for no row at all (a point
// above the first row's band when T is larger than a row).
int rowUnderPoint(int y, const Geometry& g, int lastVisibleRow);

// Where a w x h picture goes in the Q x Q square of a row at (left, rowTop): reduced keeping
// its single-precision proportions, enlarged only with stretch on, centred where at least two
// pixels remain.
QRect thumbnailRect(int width, int height, const Geometry& g, int rowTopY, bool stretch);

// Field 1 as the panes show it: whole, or with giView11 off the part between the last path
// separator and the last dot.
QStringView shownName(QStringView name, bool withExtension);

// The single-image preview: the available area W x H of a client area, or an empty size when
// either side is below 100 (nothing is drawn then).
QSize previewArea(int clientWidth, int clientHeight);
// The part of a bw x bh picture kept by the crop percentages (top, left, right, bottom).
QRect previewCrop(int bw, int bh, int cropTop, int cropLeft, int cropRight, int cropBottom);
// The rectangle the cropped part is drawn into: reduced to fit W x H, never enlarged, centred
// with the 5-pixel margin.
QRect previewRect(QSize source, QSize area);
// Where the animation window of size picture goes in the preview area.
QPoint previewAnimationPos(QSize picture, QSize area);

// Selection moves of the navigation keys (manual sort off); n > 0.
enum class NavKey { PageUp, PageDown, Home, End, Up, Down };
qsizetype navigate(NavKey key, qsizetype current, qsizetype n, int rows);
// True when index lies outside the rows shown from first.
inline bool outsideVisibleRows(qsizetype index, qsizetype first, int rows)
{
    return index < first || index > first + rows - 1;
}

// The move of the current record in manual sort mode: 0 to the start, 100 to the end.
int manualSortOffset(NavKey key);

} // namespace lmx::pane
