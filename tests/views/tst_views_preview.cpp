// The print preview: pages drawn on demand, navigation, zoom, closing; a set of 1500 sheets.
#include "printing/ContactSheet.h"
#include "printing/SheetPrinting.h"
#include "support/WindowsLeft.h"
#include "views/CSheetPreview.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QPageLayout>
#include <QPageSize>
#include <QSignalSpy>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Each record gets its own file name, but all of them point at the same picture, so a set of any
// length needs one file on disk. A page holds 20 records: 45 records give pages of 20, 20 and 5,
// and 30000 give 1500 full ones.
std::shared_ptr<const ContactSheet> sheetOf(int records, bool footer = false)
{
    SetSettings s = SetSettings::builtinDefaults();
    s.set(IntSetting::giPrAdv2, footer ? 1 : 0);
    CRecordTable t;
    // The folder comes from the LUMAREX_FIXTURES environment variable; without it the path starts
    // at /images and names no fixture.
    const QString picture =
        qEnvironmentVariable("LUMAREX_FIXTURES") + u"/images/jpeg_rgb_640x480.jpg"_s;
    for (int i = 1; i <= records; ++i) {
        std::array<QString, kFieldCount> f;
        f[0] = u"img%1.jpg"_s.arg(i);
        f[12] = picture;
        t.appendFields(f);
    }
    return std::make_shared<ContactSheet>(s, t, false);
}

QPageLayout a4()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

// The share of dark pixels in the middle of the preview's first page: pictures were drawn.
bool pageHasPictures(CSheetPreview& preview)
{
    // The whole widget is grabbed and every third pixel in both directions is read, about one in
    // nine. Call this only after isPageShown() holds for the page in view, since drawing finishes
    // later than show().
    const QImage shot = preview.findChild<QWidget*>(u"previewPages"_s)->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    return dark > 20;
}

} // namespace

class TestSheetPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, when the local preview is
    // already destroyed.
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void navigationAndZoom()
    {
        CSheetPreview preview(sheetOf(45, true), a4());
        QSignalSpy status(&preview, &CSheetPreview::statusTextChanged);
        QSignalSpy closed(&preview, &CSheetPreview::closeRequested);
        QSignalSpy print(&preview, &CSheetPreview::printRequested);
        preview.resize(900, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // Pages are drawn on demand, so the check is repeated while events run instead of being
        // made once.
        QTRY_VERIFY(preview.isPageShown(1));
        QVERIFY(pageHasPictures(preview));
        QCOMPARE(preview.pageCount(), 3);
        QCOMPARE(preview.statusText(), u"Страница 1"_s);
        QVERIFY(!preview.action(u"previous"_s)->isEnabled());
        QVERIFY(!preview.action(u"zoomOut"_s)->isEnabled());

        preview.action(u"next"_s)->trigger();
        QCOMPARE(preview.currentPage(), 2);
        // Read without waiting: the signal has to be emitted within trigger(), or last() would
        // have no entry for this step.
        QCOMPARE(status.last().value(0).toString(), u"Страница 2"_s);
        QTRY_VERIFY(preview.isPageShown(2));

        // The current page stays and becomes the left one of the pair, hence 2-3; the action's
        // text now offers the way back.
        preview.action(u"pages"_s)->trigger();
        QCOMPARE(preview.action(u"pages"_s)->text(), u"Одна страница"_s);
        QCOMPARE(preview.statusText(), u"Страницы 2-3"_s);
        QTRY_VERIFY(preview.isPageShown(2) && preview.isPageShown(3));
        // Page 2 is current, but the last page is already in view beside it.
        QVERIFY(!preview.action(u"next"_s)->isEnabled());
        // A step moves by one page even when two are shown: from 2 to 1.
        preview.action(u"previous"_s)->trigger();
        QCOMPARE(preview.currentPage(), 1);

        // Zoom: fitted, the screen's own size, twice that; one page while zoomed.
        preview.action(u"zoomIn"_s)->trigger();
        QCOMPARE(preview.zoom(), CSheetPreview::Zoom::Actual);
        QCOMPARE(preview.statusText(), u"Страница 1"_s);
        QVERIFY(!preview.action(u"pages"_s)->isEnabled());
        preview.action(u"zoomIn"_s)->trigger();
        QCOMPARE(preview.zoom(), CSheetPreview::Zoom::Double);
        QVERIFY(!preview.action(u"zoomIn"_s)->isEnabled());
        QTRY_VERIFY(preview.isPageShown(1));
        // Two steps down, from Double through Actual to Fit.
        preview.action(u"zoomOut"_s)->trigger();
        preview.action(u"zoomOut"_s)->trigger();
        QCOMPARE(preview.zoom(), CSheetPreview::Zoom::Fit);

        // Keys: End, Home, Page Down; Esc asks to close, like "Закрыть".
        QWidget* pages = preview.findChild<QWidget*>(u"previewPages"_s);
        pages->setFocus();
        QTest::keyClick(pages, Qt::Key_End);
        QCOMPARE(preview.currentPage(), 3);
        QCOMPARE(preview.statusText(), u"Страница 3"_s); // no page 4 beside it
        QTest::keyClick(pages, Qt::Key_Home);
        QCOMPARE(preview.currentPage(), 1);
        QTest::keyClick(pages, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
        preview.action(u"close"_s)->trigger();
        // The spy's count is cumulative: one request from Esc, one from the action. The signal
        // only asks, so the preview is still there for the print check.
        QCOMPARE(closed.size(), 2);
        preview.action(u"print"_s)->trigger();
        QCOMPARE(print.size(), 1);
    }

    // The fitted pages stand whole in the window, in either orientation and two side by side,
    // and one of the window's sides is used up to the gaps.
    void fittedPagesFitTheWindow_data()
    {
        // The column names must match the QFETCH variables below.
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("twoPages");
        QTest::addColumn<QSize>("window");
        QTest::newRow("portrait") << false << false << QSize(1280, 858);
        QTest::newRow("landscape") << true << false << QSize(1280, 858);
        // In 1280 x 858 the height limits a landscape page; at 700 wide the width does: 680 pixels
        // between the gaps give a height of only about 481.
        QTest::newRow("landscape, narrow") << true << false << QSize(700, 858);
        QTest::newRow("two portrait pages") << false << true << QSize(1000, 858);
        QTest::newRow("two landscape pages") << true << true << QSize(1280, 858);
    }
    void fittedPagesFitTheWindow()
    {
        QFETCH(bool, landscape);
        QFETCH(bool, twoPages);
        QFETCH(QSize, window);
        const QPageLayout layout(QPageSize(QPageSize::A4),
                                 landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF());
        CSheetPreview preview(sheetOf(45), layout);
        preview.resize(window);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        if (twoPages)
            preview.action(u"pages"_s)->trigger();
        // The viewport is measured, not the window, as only its area is left for pages.
        const QSize room = preview.findChild<QAbstractScrollArea*>()->viewport()->size();
        const int n = twoPages ? 2 : 1;
        const QSize page = sheetPaperPixels(layout, preview.pageDpi());
        // Gaps stand on both outer sides and between pages, so n pages take n + 1 of them: two
        // pages in a width of 1000 get at most (1000 - 30) / 2 = 485 each.
        const int gap = 10;
        QVERIFY2(n * page.width() + (n + 1) * gap <= room.width(),
                 qPrintable(QString::number(page.width())));
        QVERIFY2(page.height() + 2 * gap <= room.height(),
                 qPrintable(QString::number(page.height())));
        // One dot per inch more would not fit.
        const QSize bigger = sheetPaperPixels(layout, preview.pageDpi() + 1);
        // Overflow in one direction is enough, because the tighter side sets the scale. This shows
        // that pageDpi() is the largest whole value that fits.
        QVERIFY(n * bigger.width() + (n + 1) * gap > room.width() ||
                bigger.height() + 2 * gap > room.height());
    }

    void fifteenHundredSheets()
    {
        CSheetPreview preview(sheetOf(30000), a4());
        preview.resize(800, 600);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.pageCount(), 1500);
        QTRY_VERIFY(preview.isPageShown(1));
        // Jumps straight to the end: the status text follows at once, the drawing is waited for.
        preview.setPage(1500);
        QCOMPARE(preview.statusText(), u"Страница 1500"_s);
        QTRY_VERIFY(preview.isPageShown(1500));
        QVERIFY(pageHasPictures(preview));
        // Page 1 was shown before the jump and must not count as shown after it.
        QVERIFY(!preview.isPageShown(1));
    }

    // Pages left behind are kept only within a budget of bytes: paging at double zoom keeps
    // the page on screen and at most a few fitted pages' worth besides.
    void pagesLeftAreReleased()
    {
        CSheetPreview preview(sheetOf(200), a4());
        preview.resize(900, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.zoomIn();
        preview.zoomIn();
        QCOMPARE(preview.zoom(), CSheetPreview::Zoom::Double);
        const QSize paper = sheetPaperPixels(a4(), preview.pageDpi());
        const qint64 page = qint64(paper.width()) * paper.height() * 4;
        for (int p = 1; p <= 5; ++p) {
            preview.setPage(p);
            QTRY_VERIFY(preview.isPageShown(p));
        }
        QVERIFY2(preview.keptPageBytes() >= page && preview.keptPageBytes() <= page + (8 << 20),
                 qPrintable(u"%1 bytes kept, a page %2"_s.arg(preview.keptPageBytes()).arg(page)));
        // Back to the fitted view: the zoomed pages go once a page is drawn for it.
        preview.zoomOut();
        preview.zoomOut();
        QTRY_VERIFY(preview.isPageShown(5));
        QVERIFY2(preview.keptPageBytes() < page,
                 qPrintable(QString::number(preview.keptPageBytes())));
    }
};

QTEST_MAIN(TestSheetPreview)
#include "tst_views_preview.moc"
