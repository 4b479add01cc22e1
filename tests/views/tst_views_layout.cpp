#include "views/PaneLayout.h"

#include <QtTest>

using namespace lmx;
using namespace Qt::StringLiterals;
using namespace lmx::pane;

// The pane arithmetic with the numbers the panes are specified with: default geometry
// Q 160, T 10, M 15, S 10.
class TestPaneLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rows_data();
    void rows();
    void units_data();
    void units();
    void visible_data();
    void visible();
    void frameAndText();
    void rowUnderPoint_data();
    void rowUnderPoint();
    void thumbnail_data();
    void thumbnail();
    void name_data();
    void name();
    void preview_data();
    void preview();
    void previewCropAndAnimation();
    void keys_data();
    void keys();
};

void TestPaneLayout::rows_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("rows");
    QTest::newRow("lower than one row shows one") << 100 << 160 << 10 << 1;
    QTest::newRow("zero height") << 0 << 160 << 10 << 1;
    // The last row needs no gap below it: 5 * 160 + 4 * 10 = 840. Equally, (840 + 10) / 170 is 5,
    // while 849 / 170 truncates to 4. A result of 0 is raised to 1, as in the two rows above.
    QTest::newRow("exactly five rows less the last gap") << 840 << 160 << 10 << 5;
    QTest::newRow("one pixel short of five") << 839 << 160 << 10 << 4;
    QTest::newRow("small squares") << 600 << 50 << 0 << 12;
}

void TestPaneLayout::rows()
{
    QFETCH(int, height);
    QFETCH(int, side);
    QFETCH(int, spacing);
    QFETCH(int, rows);
    Geometry g;
    g.side = side;
    g.spacing = spacing;
    QCOMPARE(rowsThatFit(height, g), rows);
}

// Scroll units for each record, out of a range of 32000 shared by all records. The values follow
// 32000 / n in integers, less one while the quotient is above 1, and never below 1.
void TestPaneLayout::units_data()
{
    QTest::addColumn<qsizetype>("n");
    QTest::addColumn<int>("units");
    QTest::newRow("one record") << qsizetype(1) << 31999;
    QTest::newRow("100 records") << qsizetype(100) << 319;
    // 32000 / 10666 is 3 and becomes 2; with one record more the quotient is 2 and becomes 1.
    QTest::newRow("10666 records") << qsizetype(10666) << 2;
    QTest::newRow("10667 records: quotient 2 less one") << qsizetype(10667) << 1;
    // Taking one off here would give 0 units, and the position could no longer be divided by them.
    QTest::newRow("16001 records: quotient 1 stays") << qsizetype(16001) << 1;
    QTest::newRow("more records than units") << qsizetype(32001) << 1;
}

void TestPaneLayout::units()
{
    QFETCH(qsizetype, n);
    QFETCH(int, units);
    QCOMPARE(unitsPerImage(n), units);
}

// The first visible record is position / units, and the end, one past the last, is first + rows
// limited to n.
void TestPaneLayout::visible_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("rows");
    QTest::addColumn<qsizetype>("n");
    QTest::addColumn<qsizetype>("first");
    QTest::addColumn<qsizetype>("end");
    QTest::newRow("top of 100") << 0 << 319 << 5 << qsizetype(100) << qsizetype(0) << qsizetype(5);
    // 30405 / 319 truncates to 95, and 95 + 5 is just the number of records.
    QTest::newRow("bottom of 100: 95 to 99")
        << 30405 << 319 << 5 << qsizetype(100) << qsizetype(95) << qsizetype(100);
    QTest::newRow("fewer records than rows")
        << 0 << 10665 << 5 << qsizetype(3) << qsizetype(0) << qsizetype(3);
    // Position 31995 at one unit per record lies far past the end. Both bounds are held at n, so
    // the range is empty and not reversed.
    QTest::newRow("beyond the last record: empty rows")
        << 31995 << 1 << 5 << qsizetype(20000) << qsizetype(20000) << qsizetype(20000);
    QTest::newRow("last rows of a large set shown partly")
        << 19998 << 1 << 5 << qsizetype(20000) << qsizetype(19998) << qsizetype(20000);
}

void TestPaneLayout::visible()
{
    QFETCH(int, position);
    QFETCH(int, units);
    QFETCH(int, rows);
    QFETCH(qsizetype, n);
    QFETCH(qsizetype, first);
    QFETCH(qsizetype, end);
    const VisibleRange r = visibleRange(position, units, rows, n);
    QCOMPARE(r.first, first);
    QCOMPARE(r.end, end);
}

void TestPaneLayout::frameAndText()
{
    const Geometry g;
    // 100 records in 5 rows: a page is 1595 units and the largest position 30405.
    QCOMPARE(maxScrollPosition(319, 5), 30405);
    // One record in 5 rows makes a page of 5 * 31999 units, more than the whole range, so the
    // result is held at 0 and does not go negative.
    QCOMPARE(maxScrollPosition(31999, 5), 0);
    // Row 1 starts at 10 + 160 + 10 = 180. The frame reaches half the spacing above and below the
    // square, so the frame of row 0 ends at 175, just where this one begins.
    const FrameCorners f = selectionFrame(g, rowTop(g, 1), 400);
    QCOMPARE(f.left, 8); // 15 - 15/2
    QCOMPARE(f.top, 180 - 5);
    QCOMPARE(f.right, 400 - 7);
    QCOMPARE(f.bottom, 180 + 160 + 5);
    QCOMPARE(rowTop(g, 0), 10);
    // The margin counts on both sides of the square: 15 + 160 + 15.
    QCOMPARE(textStartX(g), 190);
}

// The row is (y - 10) / 170, so the gap below a square still belongs to that square's row: 179
// gives 0 and 180 gives 1.
void TestPaneLayout::rowUnderPoint_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("row");
    QTest::newRow("above the first row top") << 3 << 4 << 0;
    QTest::newRow("last pixel of row 0") << 179 << 4 << 0;
    QTest::newRow("first pixel of row 1") << 180 << 4 << 1;
    // 1990 / 170 would be row 11; a point below the rows is taken as the last one.
    QTest::newRow("limited to the last visible row") << 2000 << 4 << 4;
}

void TestPaneLayout::rowUnderPoint()
{
    QFETCH(int, y);
    QFETCH(int, lastRow);
    QFETCH(int, row);
    QCOMPARE(pane::rowUnderPoint(y, Geometry{}, lastRow), row);
}

// A picture that fits the square keeps its size unless it is to be stretched, and a larger one is
// reduced. What is left over is halved in integers on either side.
void TestPaneLayout::thumbnail_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QRect>("rect");
    // Row top 10, square at x 15.
    QTest::newRow("small square centred") << QSize(100, 100) << false << QRect(45, 40, 100, 100);
    QTest::newRow("small square stretched") << QSize(100, 100) << true << QRect(15, 10, 160, 160);
    // 160 / 4 = 40 high, and (160 - 40) / 2 = 60 below the row top of 10 gives 70.
    QTest::newRow("4000x1000 centred vertically")
        << QSize(4000, 1000) << false << QRect(15, 70, 160, 40);
    // Only the ratio is single precision: 160 / 1.3333334 truncates to 119, as in the dialogs.
    QTest::newRow("landscape 640x480") << QSize(640, 480) << false << QRect(15, 30, 160, 119);
    QTest::newRow("portrait 480x640") << QSize(480, 640) << false << QRect(35, 10, 120, 160);
    // The one pixel left over is halved to 0, so the picture is not moved.
    QTest::newRow("one pixel short stays at the corner")
        << QSize(159, 159) << false << QRect(15, 10, 159, 159);
    QTest::newRow("small portrait stretched") << QSize(30, 60) << true << QRect(55, 10, 80, 160);
    // The ratio is about 333, and 160 / 333 truncates to a height of 0. Code that makes an image
    // of this size has to allow for that.
    QTest::newRow("thin strip truncates to 0") << QSize(1000, 3) << false << QRect(15, 90, 160, 0);
}

void TestPaneLayout::thumbnail()
{
    QFETCH(QSize, picture);
    QFETCH(bool, stretch);
    QFETCH(QRect, rect);
    QCOMPARE(thumbnailRect(picture.width(), picture.height(), Geometry{}, 10, stretch), rect);
}

// Only the part after the last dot counts as extension, and the directory is dropped with either
// kind of slash.
void TestPaneLayout::name_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withExtension");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two dots") << u"photo.final.jpg"_s << false << u"photo.final"_s;
    QTest::newRow("kept with extension") << u"photo.final.jpg"_s << true << u"photo.final.jpg"_s;
    QTest::newRow("no dot") << u"README"_s << false << u"README"_s;
    QTest::newRow("backslash path") << u"Images\\a.b.png"_s << false << u"a.b"_s;
    // The directory has to go first: cutting at the last dot of the whole path would leave only
    // "dir".
    QTest::newRow("dot only in the directory") << u"dir.x/name"_s << false << u"name"_s;
}

void TestPaneLayout::name()
{
    QFETCH(QString, name);
    QFETCH(bool, withExtension);
    QFETCH(QString, shown);
    QCOMPARE(shownName(name, withExtension).toString(), shown);
}

// A margin of 5 on each side makes a client of 410x310 an area of 400x300. Pictures are reduced to
// fit it but not enlarged.
void TestPaneLayout::preview_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QRect>("rect");
    // The empty rectangle is a marker: preview() then expects an empty area and does not ask for a
    // picture rectangle.
    QTest::newRow("too narrow: nothing") << QSize(109, 500) << QSize(50, 50) << QRect();
    QTest::newRow("small picture centred, not enlarged")
        << QSize(410, 310) << QSize(100, 80) << QRect(155, 115, 100, 80);
    QTest::newRow("landscape reduced to the width")
        << QSize(410, 310) << QSize(800, 200) << QRect(5, 105, 400, 100);
    // At the full width of 400 the height would be 300, but only 200 are available. The width then
    // becomes 200 * 4 / 3, truncated to 266, and the left edge 5 + (400 - 266) / 2 = 72.
    QTest::newRow("landscape then limited by the height")
        << QSize(410, 210) << QSize(800, 600) << QRect(72, 5, 266, 200);
    QTest::newRow("portrait reduced to the height")
        << QSize(410, 310) << QSize(300, 600) << QRect(130, 5, 150, 300);
    // The reverse case: at the full height of 300 the width would be 150, so the width of 100
    // decides and the height becomes 200.
    QTest::newRow("portrait then limited by the width")
        << QSize(110, 310) << QSize(300, 600) << QRect(5, 55, 100, 200);
}

void TestPaneLayout::preview()
{
    QFETCH(QSize, client);
    QFETCH(QSize, source);
    QFETCH(QRect, rect);
    const QSize area = previewArea(client.width(), client.height());
    if (rect.isNull()) {
        QVERIFY2(area.isEmpty(), "a pane below 110 pixels shows no preview");
        return;
    }
    QCOMPARE(previewRect(source, area), rect);
}

void TestPaneLayout::previewCropAndAnimation()
{
    // 10 % off the top, 20 % off the left, 30 % off the right, nothing off the bottom.
    QCOMPARE(previewCrop(1000, 500, 10, 20, 30, 0), QRect(200, 50, 500, 450));
    QCOMPARE(previewCrop(640, 480, 0, 0, 0, 0), QRect(0, 0, 640, 480));
    // Centred in the area, then moved by the margin: (400 - 32) / 2 + 5 = 189.
    QCOMPARE(previewAnimationPos(QSize(32, 32), QSize(400, 300)), QPoint(189, 139));
    // Higher than the area: centring would give -100, so the offset is held at 0 and only the
    // margin remains.
    QCOMPARE(previewAnimationPos(QSize(399, 500), QSize(400, 300)), QPoint(5, 5));
}

// Targets are held between 0 and n - 1, and a page is as many records as there are rows.
void TestPaneLayout::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<qsizetype>("current");
    QTest::addColumn<qsizetype>("n");
    QTest::addColumn<int>("rows");
    QTest::addColumn<qsizetype>("next");
    // 0 + 5 passes the end, so the last record, 2, is taken and the key is not ignored.
    QTest::newRow("Page Down in 3 records, 5 rows")
        << int(NavKey::PageDown) << qsizetype(0) << qsizetype(3) << 5 << qsizetype(2);
    QTest::newRow("Page Down by a page")
        << int(NavKey::PageDown) << qsizetype(2) << qsizetype(100) << 5 << qsizetype(7);
    QTest::newRow("Page Up stops at 0")
        << int(NavKey::PageUp) << qsizetype(3) << qsizetype(100) << 5 << qsizetype(0);
    QTest::newRow("Up stops at 0")
        << int(NavKey::Up) << qsizetype(0) << qsizetype(10) << 5 << qsizetype(0);
    QTest::newRow("Down stops at the last")
        << int(NavKey::Down) << qsizetype(9) << qsizetype(10) << 5 << qsizetype(9);
    QTest::newRow("End") << int(NavKey::End) << qsizetype(1) << qsizetype(10) << 5 << qsizetype(9);
    QTest::newRow("Home") << int(NavKey::Home) << qsizetype(8) << qsizetype(10) << 5
                          << qsizetype(0);
}

void TestPaneLayout::keys()
{
    QFETCH(int, key);
    QFETCH(qsizetype, current);
    QFETCH(qsizetype, n);
    QFETCH(int, rows);
    QFETCH(qsizetype, next);
    QCOMPARE(navigate(NavKey(key), current, n, rows), next);
}

// Sizes, points and rectangles are plain values, so a main function without a GUI application is
// enough and no display is needed.
QTEST_GUILESS_MAIN(TestPaneLayout)
#include "tst_views_layout.moc"
