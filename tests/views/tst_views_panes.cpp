#include "PaneFixture.h"

#include "document/CommandIds.h"
#include "imaging/ThumbnailCache.h"
#include "setops/DragRecord.h"
#include "setops/FilterRequest.h"
#include "setops/RenameRequest.h"
#include "support/WindowsLeft.h"
#include "views/CAnimPictureWnd.h"
#include "views/CacheThumbnailSource.h"

#include <QFile>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// Runs a command through the pane's own table, as the frame's routing does; false when the
// pane does not take it or it is disabled.
bool runCommand(CSetView* pane, int command)
{
    const std::optional<BoundCommand> bound = pane->command(command);
    if (!bound || !bound->enabled)
        return false;
    // True says only that the command was run, not that it changed something: DeleteAll answered
    // with No returns true as well.
    bound->run();
    return true;
}

// Grabbing renders the viewport even when the window was never shown. RGB32 has no transparency,
// so pixel() gives fully opaque values that can be compared directly with QColor::rgb().
QImage shot(CPaneView* pane)
{
    return pane->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// The first pixel in reading order inside r that is not the background, or (-1, -1).
QPoint firstInk(const QImage& image, const QRect& r, bool byColumn)
{
    const QRgb background = CPaneView::backgroundColour().rgb();
    // By column the scan goes left to right and down each column, so the hit has the smallest x
    // with ink and marks a left edge. By row it has the smallest y and marks a top edge. The
    // rectangle should lie inside the image, because pixel() gives no usable value outside it.
    const int outer = byColumn ? r.width() : r.height();
    const int inner = byColumn ? r.height() : r.width();
    for (int a = 0; a < outer; ++a) {
        for (int b = 0; b < inner; ++b) {
            const QPoint p =
                byColumn ? QPoint(r.left() + a, r.top() + b) : QPoint(r.left() + b, r.top() + a);
            if (image.pixel(p) != background)
                return p;
        }
    }
    return {-1, -1};
}

// A found pixel has an x of at least r.left(), so for a rectangle inside the image a negative x
// can only mean that nothing was found.
bool hasInk(const QImage& image, const QRect& r)
{
    return firstInk(image, r, false).x() >= 0;
}

// Text is antialiased: look for a pixel near the colour.
bool hasColour(const QImage& image, const QRect& r, const QColor& colour, int tolerance = 40)
{
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive comparisons.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The tolerance limits the sum of the three channel differences, not each one: (240,
            // 10, 10) against (255, 0, 0) gives 15 + 10 + 10 = 35 and passes at 40.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <=
                tolerance)
                return true;
        }
    }
    return false;
}

// Creates a file of exactly the given size, since the size line of a preliminary entry is checked
// against it. A failed QVERIFY here leaves only this helper; the calling test is marked as failed
// but runs on.
void writeFile(const QString& path, qint64 bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

} // namespace

class TestPanes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function, and around each data row of one
    // that has a table.
    void init();
    void cleanup();

    void finalRowsAtKnownPixels();
    void frameOnlyInActivePane();
    void manualSortColour();
    void filterStartsAtTheFirstRecord();
    void emptySetTexts_data();
    void emptySetTexts();
    void preliminaryTextFollowsPicture();
    void preliminaryLines();
    void finalLines();
    void finalLinesStopWhereThePaneEnds();
    void thumbnailsFillIn();
    void realCacheFillsIn();
    void keys_data();
    void keys();
    void horizontalScroll();
    void manualSortKeys_data();
    void manualSortKeys();
    void manualSortNeedsTwo();
    void mouseSelects();
    void dragAcrossWindows();
    void dragCancelled_data();
    void dragCancelled();
    void keysThatRequestCommands();
    void insertAndDoubleClickAdd();
    void clearResetsSelection();
    void deleteSelected_data();
    void deleteSelected();
    void deleteAll();
    void deleteUnderFilter();
    void tabSwitchesPanes();
    void previewOfOtherPane();
    void brokenSetAbandonsTheKey();
    void renameKeepsFrameAndForgetsThumbnail();

private:
    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<FakeThumbnails> m_thumbs;
    ViewServices m_services;
    // Directory of the current test program; the file paths in the tests are built from it. It is
    // set anew in init, together with the program.
    QString m_dir;
};

void TestPanes::init()
{
    m_program = std::make_unique<TestProgram>();
    m_thumbs = std::make_unique<FakeThumbnails>();
    // Tests leave a last clicked index and drag state in here, so the whole object is replaced and
    // not just the thumbnail pointer.
    m_services = ViewServices{};
    // The services hold a plain pointer and own nothing, so the fake source has to outlive the
    // windows that use it.
    m_services.thumbnails = m_thumbs.get();
    m_dir = m_program->dir.path();
}

void TestPanes::cleanup()
{
    // The windows are locals of the test functions and are already destroyed here, also after a
    // failed check has returned early, so nothing paints from the source any more.
    m_thumbs.reset();
    m_program.reset();
    lmx::test::verifyNoWindowsLeft();
}

void TestPanes::finalRowsAtKnownPixels()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 3, m_dir);
    m_thumbs->setReady(m_dir + u"/img0.jpg"_s, QSize(640, 480), Qt::red);
    m_thumbs->setReady(m_dir + u"/img2.jpg"_s, QSize(480, 640), Qt::green);
    w.doc->setActivePane(0);
    const QImage img = shot(w.right);

    QCOMPARE(at(img, 2, 2), CPaneView::backgroundColour());
    // Frame of row 0 through (8, 5) and down to y 175, spanning the pane.
    const int right = w.right->viewport()->width() - 7;
    QCOMPARE(at(img, 8, 5), CPaneView::normalColour());
    QCOMPARE(at(img, 100, 5), CPaneView::normalColour());
    QCOMPARE(at(img, 8, 175), CPaneView::normalColour());
    QCOMPARE(at(img, right, 100), CPaneView::normalColour());
    QCOMPARE(at(img, 9, 6), CPaneView::backgroundColour());
    // Row 0: 160 x 120 landscape centred vertically in the square at (15, 10).
    QCOMPARE(at(img, 95, 90), QColor(Qt::red));
    QCOMPARE(at(img, 15, 30), QColor(Qt::red));
    QCOMPARE(at(img, 95, 29), CPaneView::backgroundColour());
    QCOMPARE(at(img, 95, 150), CPaneView::backgroundColour());
    // Row 1 (top 180): no picture, its text still drawn; row 2 (top 350): portrait at x 35.
    QVERIFY2(hasInk(img, QRect(15, 180, 150, 16)), "\"Нет изображения\" in the square of row 1");
    QVERIFY2(hasInk(img, QRect(190, 180, 200, 16)), "row 1 keeps its texts");
    QCOMPARE(at(img, 35, 350), QColor(Qt::green));
    QCOMPARE(at(img, 34, 400), CPaneView::backgroundColour());
    // Texts start at x = Q + 2M = 190 at the row top.
    const QPoint ink = firstInk(img, QRect(176, 10, 300, 48), true);
    QVERIFY2(ink.x() >= 190 && ink.x() <= 193, qPrintable(u"text starts at x %1"_s.arg(ink.x())));
    const QPoint top = firstInk(img, QRect(190, 6, 200, 40), false);
    QVERIFY2(top.y() >= 10 && top.y() <= 14, qPrintable(u"text top at y %1"_s.arg(top.y())));
}

void TestPanes::frameOnlyInActivePane()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 2, m_dir);
    PaneWindow::fill(w.doc->preliminarySet(), 2, m_dir);
    QCOMPARE(w.doc->activePane(), 1); // a new document starts with the left pane active
    QCOMPARE(at(shot(w.left), 8, 5), CPaneView::normalColour());
    QCOMPARE(at(shot(w.right), 8, 5), CPaneView::backgroundColour());
    w.doc->setActivePane(0);
    QCOMPARE(at(shot(w.left), 8, 5), CPaneView::backgroundColour());
    QCOMPARE(at(shot(w.right), 8, 5), CPaneView::normalColour());
}

void TestPanes::manualSortColour()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 1, m_dir);
    const QRect text(190, 10, 200, 48);
    QVERIFY(!hasColour(shot(w.right), text, CPaneView::manualSortColour()));
    QVERIFY(hasColour(shot(w.right), text, CPaneView::normalColour()));
    // The record has no picture: "Нет изображения" takes the texts' colour too.
    const QRect noImage(15, 10, 150, 16);
    QVERIFY(hasColour(shot(w.right), noImage, CPaneView::normalColour()));
    w.doc->OnManualSortOn();
    QVERIFY2(hasColour(shot(w.right), text, CPaneView::manualSortColour()),
             "pink texts in manual sort mode");
    QVERIFY2(hasColour(shot(w.right), noImage, CPaneView::manualSortColour()),
             "pink \"Нет изображения\" in manual sort mode");
    QVERIFY(!hasColour(shot(w.right), noImage, CPaneView::normalColour()));
    QVERIFY(!hasColour(shot(w.right), text, CPaneView::normalColour()));
}

// Setting and removing a filter both make record 0 current at the top of the pane, whatever
// was current and scrolled to before.
void TestPanes::filterStartsAtTheFirstRecord()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 100, m_dir);
    w.doc->setActivePane(0);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w.right->setFocus();
    QTest::keyClick(w.right, Qt::Key_End);
    for (int i = 0; i < 39; ++i)
        QTest::keyClick(w.right, Qt::Key_Up);
    QCOMPARE(w.right->currentIndex(), qsizetype(60));
    QVERIFY(w.right->verticalScrollBar()->value() > 0);

    // "img5" passes img5 and img50..img59: 11 records.
    w.ui.onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<FilterRequest&>(r);
        request.condition = FilterCondition{FieldName, 0, 0, 0, u"img5"_s};
        return true;
    });
    QVERIFY(runCommand(w.right, cmd::SetFilter));
    QVERIFY(w.doc->isFilterActive());
    QCOMPARE(w.doc->finalSet().recordCount(), qsizetype(11));
    QCOMPARE(w.right->currentIndex(), qsizetype(0));
    QCOMPARE(w.right->verticalScrollBar()->value(), 0);

    QTest::keyClick(w.right, Qt::Key_End);
    QCOMPARE(w.right->currentIndex(), qsizetype(10));
    QVERIFY(runCommand(w.right, cmd::RemoveFilter));
    QVERIFY(!w.doc->isFilterActive());
    QCOMPARE(w.doc->finalSet().recordCount(), qsizetype(100));
    QCOMPARE(w.right->currentIndex(), qsizetype(0));
    QCOMPARE(w.right->verticalScrollBar()->value(), 0);
}

// The two panes show different texts: both have 12 lines, but the last one sits at y 257 in the
// final pane and at 261 in the preliminary one.
void TestPanes::emptySetTexts_data()
{
    QTest::addColumn<bool>("finalPane");
    QTest::addColumn<int>("lastY");
    QTest::newRow("final") << true << 257;
    QTest::newRow("preliminary") << false << 261;
}

void TestPanes::emptySetTexts()
{
    QFETCH(bool, finalPane);
    QFETCH(int, lastY);
    PaneWindow w(*m_program, m_services);
    // Pointers to two different pane classes have no common type in a conditional expression, so
    // one side is cast to the base class.
    CPaneView* pane = finalPane ? static_cast<CPaneView*>(w.right) : w.left;
    const auto lines =
        finalPane ? CLumarexView::finalEmptyLines() : CPredvView::preliminaryEmptyLines();
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.last().y, lastY);
    const QImage img = shot(pane);
    QVERIFY2(hasInk(img, QRect(30, 20, 20, 20)), "bitmap 216 at (30, 20)");
    // Columns 0 to 28 stay blank, because both the bitmap and the texts start at x 30.
    QVERIFY(!hasInk(img, QRect(0, 0, 29, 300)));
    for (const auto& line : lines) {
        // The tolerance is half the default, so only pixels close to the real text colour count
        // and pale edges of the glyphs do not.
        QVERIFY2(hasColour(img, QRect(30, line.y, 300, 16), CPaneView::emptyTextColour(), 20),
                 qPrintable(line.text));
    }
    QVERIFY(!hasInk(img, QRect(30, 41, 300, 8))); // nothing between the bitmap and line 1

    // A scrolled empty pane keeps its texts in view.
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
    // Without this the next check would prove nothing: if the bar had no range, the pane would not
    // have scrolled at all.
    QVERIFY(pane->verticalScrollBar()->value() > 0);
    QVERIFY(hasColour(shot(pane), QRect(30, 50, 300, 16), CPaneView::emptyTextColour(), 20));
}

// The text block starts level with the top of the drawn picture, not with the top of the row, so a
// landscape picture pushes its texts down and a portrait one does not.
void TestPanes::preliminaryTextFollowsPicture()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fill(w.doc->preliminarySet(), 2, m_dir);
    m_thumbs->setReady(m_dir + u"/img0.jpg"_s, QSize(640, 480), Qt::blue);
    m_thumbs->setReady(m_dir + u"/img1.jpg"_s, QSize(480, 640), Qt::blue);
    w.doc->setActivePane(0);
    const QImage img = shot(w.left);
    // The row tops, 10 and 180, are subtracted to make the two offsets comparable.
    const int landscape = firstInk(img, QRect(190, 10, 200, 150), false).y() - 10;
    const int portrait = firstInk(img, QRect(190, 180, 200, 150), false).y() - 180;
    // The distance from the text origin to the first ink is in both offsets and drops out of the
    // difference. What remains is (160 - 120) / 2 = 20, the space above the landscape picture.
    QCOMPARE(landscape - portrait, 20);
}

// Calls the line builder directly with a real file, because the size and date lines come from the
// disk while the dimensions come from the thumbnail.
void TestPanes::preliminaryLines()
{
    const QString path = m_dir + u"/photo.final.jpg"_s;
    // 153600 / 1024 = 150, which gives the "150.00 KB" expected below.
    writeFile(path, 153600);
    // Day, month and seconds are chosen to show the format: one-digit numbers have to be padded to
    // 05.03, and no seconds appear.
    const QDateTime stamp(QDate(2004, 3, 5), QTime(14, 7));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Qt can set a file time only through an open file. The block closes the file again before
        // its date is read.
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    ThumbnailSource::Thumbnail ready;
    ready.state = ThumbnailSource::State::Ready;
    ready.fullSize = QSize(640, 480);
    ready.depth = 24;
    const QString name = u"photo.final.jpg"_s;
    // The arguments after the thumbnail are the y of the first line, the line height and whether
    // the name keeps its extension.
    auto lines = CPredvView::entryLines(name, path, ready, 30, 16, true);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0].text, name);
    QCOMPARE(lines[0].y, 30);
    QCOMPARE(lines[1].text, u"640x480x24b"_s);
    // A gap of 5 pixels follows the name and is not repeated between the later lines, so they
    // stand at 30, 51, 67 and 83.
    QCOMPARE(lines[1].y, 30 + 16 + 5);
    QCOMPARE(lines[2].text, u"150.00 KB"_s);
    QCOMPARE(lines[2].y, 30 + 32 + 5);
    QCOMPARE(lines[3].text, u"05.03.2004 14:07"_s);
    QCOMPARE(lines[3].y, 30 + 48 + 5);

    // Only the part after the last dot is cut, so "photo.final.jpg" keeps its inner dot.
    QCOMPARE(CPredvView::entryLines(name, path, ready, 0, 16, false)[0].text, u"photo.final"_s);
    // Name overrides of the depth, whatever the decoder said.
    QCOMPARE(CPredvView::entryLines(u"A.GIF"_s, path, ready, 0, 16, true)[1].text, u"640x480x8b"_s);
    // The thumbnail reports a depth of 24 in both cases; the file name turns it into 8 for .GIF,
    // here in capitals, and into 4 for .ico.
    QCOMPARE(CPredvView::entryLines(u"a.ico"_s, path, ready, 0, 16, true)[1].text, u"640x480x4b"_s);
    // Readable but not decoded: "-"; not even readable: the name alone.
    ThumbnailSource::Thumbnail failed;
    failed.state = ThumbnailSource::State::Failed;
    lines = CPredvView::entryLines(name, path, failed, 0, 16, true);
    // Still four lines, because the size and date need only the file and not a decoded picture.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[1].text, u"-"_s);
    QCOMPARE(CPredvView::entryLines(name, m_dir + u"/missing.jpg"_s, failed, 0, 16, true).size(),
             1);
}

void TestPanes::finalLines()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 1, m_dir);
    setUpFinalSet(*w.doc, [](FinalSetChange& change) {
        change.setField(FieldName, 0, u"photo.final.jpg"_s);
        change.setField(1, 0, u"Москва"_s);
    });
    SetSettings& s = w.doc->settings();
    s.set(IntSetting::giView11, 0);
    s.set(viewField(2), 0);
    s.set(viewField(12), 1);
    s.set(selView(1), 1);
    const auto lines = w.right->recordLines(0, 10);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].text, u"photo.final"_s);
    QCOMPARE(lines[1].text, s.fieldName(1) + u":  Москва"_s);
    QCOMPARE(lines[1].y, 26);
    QCOMPARE(lines[2].text, m_dir + u"/img0.jpg"_s);
    QCOMPARE(lines[2].y, 42);
}

// A text of 50 MB took the window's thread seconds and gigabytes to draw in its row: a line
// stops where nothing of it could show any more, past the pane's extent, and not before.
void TestPanes::finalLinesStopWhereThePaneEnds()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 1, m_dir);
    SetSettings& s = w.doc->settings();
    s.set(selView(1), 1);
    const QString prefix = s.fieldName(1) + u":  "_s;
    setUpFinalSet(*w.doc, [](FinalSetChange& change) {
        change.setField(FieldName, 0, QString(1 << 20, u'\'') + u".jpg"_s);
        change.setField(1, 0, QString(1 << 20, u'i'));
    });
    const auto lines = w.right->recordLines(0, 10);
    QCOMPARE(lines.size(), 3);
    const qsizetype shown = lines[0].text.size();
    QVERIFY2(shown > 100 && shown < 5000, qPrintable(QString::number(shown)));
    QCOMPARE(lines[0].text, QString(shown, u'\''));
    QCOMPARE(lines[1].text, prefix + QString(shown - prefix.size(), u'i'));
    const QFontMetricsF metrics(CPaneView::paneFont(s.get(IntSetting::giView9)));
    for (const auto& line : lines.first(2))
        QVERIFY2(metrics.horizontalAdvance(line.text) >= pane::kFinalExtent,
                 "the cut line ends short of the pane's extent");
    // At the limit a line is whole, one character more is cut to it.
    for (const qsizetype length : {shown, shown + 1}) {
        setFinalField(*w.doc, 1, 0, QString(length - prefix.size(), u'i'));
        const QString line = w.right->recordLines(0, 10)[1].text;
        QCOMPARE(line, prefix + QString(std::min(length, shown) - prefix.size(), u'i'));
    }
}

// Shows a window with a thumbnail that is still pending, makes it ready and waits for the pane to
// repaint by itself. The paints are counted in an event filter, since a grab would draw the new
// state whether or not the pane had asked for a repaint.
void TestPanes::thumbnailsFillIn()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fill(w.doc->preliminarySet(), 1, m_dir);
    const QString path = m_dir + u"/img0.jpg"_s;
    m_thumbs->setPending(path);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QImage img = shot(w.left);
    QCOMPARE(at(img, 95, 90), CPaneView::backgroundColour());
    QVERIFY2(!hasInk(img, QRect(15, 10, 160, 160)), "nothing in the square while decoding");

    int paints = 0;
    struct Counter : QObject
    {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            // False passes the event on, so the viewport still paints while it is being watched.
            return false;
        }
    } counter;
    counter.count = &paints;
    // Installed only after the first grab, so the paints of showing the window and of that grab
    // are not counted.
    w.left->viewport()->installEventFilter(&counter);
    m_thumbs->setReady(path, QSize(640, 480), Qt::red);
    // The repaint comes through the event loop, so the check has to wait. It also has to precede
    // the next grab, which would send a paint event of its own.
    QTRY_VERIFY2(paints > 0, "the ready signal repaints the pane");
    QCOMPARE(at(shot(w.left), 95, 90), QColor(Qt::red));
    w.left->viewport()->removeEventFilter(&counter);
}

// The same path with the real cache and decoder in place of the fake source: a JPEG on disk has to
// appear in the square without any further call from the test.
void TestPanes::realCacheFillsIn()
{
    const QString path = m_dir + u"/big.jpg"_s;
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    QVERIFY(picture.save(path, "JPEG", 90));
    ThumbnailCache::Options options;
    // A thumbnail kept in the desktop's shared cache could otherwise be shown without the picture
    // being decoded here.
    options.useFreedesktopCache = false;
    ThumbnailCache cache(options);
    // The order of these locals matters. They are destroyed in reverse, so the window goes before
    // the source it paints from, and the source before the cache it refers to.
    CacheThumbnailSource source(cache);
    m_services.thumbnails = &source;
    PaneWindow w(*m_program, m_services);
    std::array<QString, kFieldCount> fields;
    fields[FieldName] = u"big.jpg"_s;
    fields[FieldImageFile] = path;
    w.doc->preliminarySet().appendFields(fields);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // JPEG does not keep colours exactly, so red may differ from 200 by less than 20. The grab is
    // repeated until the decoded thumbnail shows up in the middle of the square.
    QTRY_VERIFY2(std::abs(at(shot(w.left), 95, 90).red() - 200) < 20,
                 "thumbnail drawn once decoded");
    QVERIFY(hasInk(shot(w.left), QRect(190, 51, 200, 16))); // size line 1200x900x24b at 30 + 21
    // The local source ends with this function, so the services are pointed back at the fake one.
    m_services.thumbnails = m_thumbs.get();
}

// A row gives the number of records, the keys to press, and the record that is then current and
// the one that is then at the top. All cases run for both panes and assume a window that shows
// five rows.
void TestPanes::keys_data()
{
    QTest::addColumn<bool>("finalPane");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<qsizetype>("current");
    QTest::addColumn<qsizetype>("first");
    using K = QList<int>;
    for (bool finalPane : {true, false}) {
        const char* p = finalPane ? "final: " : "preliminary: ";
        // Puts the pane into the row name, so the two runs of a case can be told apart in the
        // results. It returns the row so that values can be streamed into it.
        auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromLatin1(p) + QString::fromUtf8(name)));
        };
        // The last of three records is already on the screen, so the selection stops at 2 and the
        // top stays at 0.
        row("Page Down in 3 records, 5 rows, no scroll")
            << finalPane << 3 << K{Qt::Key_PageDown} << qsizetype(2) << qsizetype(0);
        // Rows 0 to 4 are visible. The fifth Down leads to record 5, which becomes the top row;
        // scrolling by a single row would give a top of 1.
        row("Down past the last visible row scrolls it to the top")
            << finalPane << 100
            << K{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
            << qsizetype(5) << qsizetype(5);
        // Five rows that end with record 99 begin with 95.
        row("End shows the last page")
            << finalPane << 100 << K{Qt::Key_End} << qsizetype(99) << qsizetype(95);
        // After End the screen starts at 95. Four steps up reach that row without scrolling, and
        // the fifth goes to 94 and takes the top with it.
        row("Up from the top visible row scrolls")
            << finalPane << 100
            << K{Qt::Key_End, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}
            << qsizetype(94) << qsizetype(94);
        row("Home goes to the top")
            << finalPane << 100 << K{Qt::Key_End, Qt::Key_Home} << qsizetype(0) << qsizetype(0);
        // One Down leads to record 1, so a whole page up would be negative and is cut to 0.
        row("Page Up stops at 0") << finalPane << 100 << K{Qt::Key_Down, Qt::Key_PageUp}
                                  << qsizetype(0) << qsizetype(0);
        row("nothing in an empty set")
            << finalPane << 0 << K{Qt::Key_Down, Qt::Key_End} << qsizetype(0) << qsizetype(0);
        // In this mode End puts the last record itself at the top. A last page of five rows, as in
        // the smaller sets, would start at 19995.
        row("more than 10666 records: one unit per image")
            << finalPane << 20000 << K{Qt::Key_End} << qsizetype(19999) << qsizetype(19999);
    }
}

void TestPanes::keys()
{
    QFETCH(bool, finalPane);
    QFETCH(int, count);
    QFETCH(QList<int>, keys);
    QFETCH(qsizetype, current);
    QFETCH(qsizetype, first);
    PaneWindow w(*m_program, m_services);
    if (finalPane)
        PaneWindow::fillFinal(*w.doc, count, m_dir);
    else
        PaneWindow::fill(w.doc->preliminarySet(), count, m_dir);
    CPaneView* pane = finalPane ? static_cast<CPaneView*>(w.right) : w.left;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    pane->OnUpdate();
    if (count > 0)
        QCOMPARE(pane->lastVisibleRow(), 4);
    for (int key : keys)
        QTest::keyClick(pane, Qt::Key(key));
    QCOMPARE(pane->currentIndex(), current);
    shot(pane); // a repaint computes the first visible index from the scroll position
    QCOMPARE(pane->firstVisibleIndex(), first);
    if (!finalPane && count > 0)
        QCOMPARE(m_services.lastClickedIndex, current);
}

void TestPanes::horizontalScroll()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 1, m_dir);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QTest::keyClick(w.right, Qt::Key_Right);
    QCOMPARE(w.right->horizontalScrollBar()->value(), 100);
    // Past the end of "Нет изображения", which moved out to the left too.
    const QPoint ink = firstInk(shot(w.right), QRect(40, 10, 160, 48), true);
    QVERIFY2(ink.x() >= 90 && ink.x() <= 93, qPrintable(u"text moved to x %1"_s.arg(ink.x())));
    QTest::keyClick(w.right, Qt::Key_Left);
    QTest::keyClick(w.right, Qt::Key_Left);
    QCOMPARE(w.right->horizontalScrollBar()->value(), 0);
}

// In manual sort mode a key carries the current record along, and position is where it has to
// arrive. With five records the last place is 4, so Page Down from 1 is cut off there.
void TestPanes::manualSortKeys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("position");
    QTest::newRow("Home on 2") << 2 << int(Qt::Key_Home) << 0;
    QTest::newRow("End on 2") << 2 << int(Qt::Key_End) << 4;
    QTest::newRow("Page Down on 1") << 1 << int(Qt::Key_PageDown) << 4;
    QTest::newRow("Up on 0 stays") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("Down on 3") << 3 << int(Qt::Key_Down) << 4;
}

void TestPanes::manualSortKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, position);
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 5, m_dir);
    w.doc->OnManualSortOn();
    w.right->setCurrentIndex(start);
    const QString moved = w.doc->finalSet().field(FieldName, start);
    QTest::keyClick(w.right, Qt::Key(key));
    QCOMPARE(w.right->currentIndex(), qsizetype(position));
    QCOMPARE(w.doc->finalSet().field(FieldName, position), moved);
    QCOMPARE(w.doc->finalSet().recordCount(), qsizetype(5));
    // The release renumbers the index keys.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(w.doc->finalSet().indexKey(i), QString::number(i));
    QVERIFY(w.doc->IsModified());
    // Keys outside the mode's list do nothing, Delete included.
    QTest::keyClick(w.right, Qt::Key_Delete);
    QCOMPARE(w.doc->finalSet().recordCount(), qsizetype(5));
}

void TestPanes::manualSortNeedsTwo()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 1, m_dir);
    w.doc->OnManualSortOn();
    QTest::keyClick(w.right, Qt::Key_Down);
    QCOMPARE(w.ui.messageTexts(), QStringList{u"Нет изображений для сортировки!"_s});
    QVERIFY(!w.doc->IsModified());
}

void TestPanes::mouseSelects()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 2, m_dir);
    PaneWindow::fill(w.doc->preliminarySet(), 3, m_dir);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QTest::mouseClick(w.right->viewport(), Qt::LeftButton, {}, QPoint(100, 200));
    QCOMPARE(w.right->currentIndex(), qsizetype(1));
    // Below the last record: the selection stays.
    QTest::mouseClick(w.right->viewport(), Qt::LeftButton, {}, QPoint(100, 400));
    QCOMPARE(w.right->currentIndex(), qsizetype(1));
    QTest::mouseClick(w.right->viewport(), Qt::MiddleButton, {}, QPoint(100, 20));
    QCOMPARE(w.right->currentIndex(), qsizetype(1));
    // In the left pane a click also sets the last clicked index; the release ends the drag.
    QTest::mouseClick(w.left->viewport(), Qt::LeftButton, {}, QPoint(100, 400));
    QCOMPARE(w.left->currentIndex(), qsizetype(2));
    QCOMPARE(m_services.lastClickedIndex, qsizetype(2));
    QVERIFY(!m_services.drag.inProgress);
    // Adding the selected picture after a click in the other pane adds the left pane's one.
    QTest::mouseClick(w.right->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    QVERIFY(runCommand(w.left, cmd::AddSelected));
    QCOMPARE(w.doc->finalSet().recordCount(), qsizetype(3));
    QCOMPARE(w.doc->finalSet().field(FieldImageFile, 2), m_dir + u"/img2.jpg"_s);
}

void TestPanes::dragAcrossWindows()
{
    // Both windows on the 800-pixel offscreen screen.
    PaneWindow a(*m_program, m_services, QSize(190, 500));
    PaneWindow b(*m_program, m_services, QSize(190, 500));
    PaneWindow::fill(a.doc->preliminarySet(), 2, m_dir);
    PaneWindow::fillFinal(*b.doc, 1, m_dir + u"/other"_s);
    a.window->move(0, 0);
    b.window->move(400, 0);
    a.window->show();
    b.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(a.window.get()));
    QVERIFY(QTest::qWaitForWindowExposed(b.window.get()));
    b.right->setCurrentIndex(0);

    // Press on the second picture of window a, release over the final pane of window b.
    QTest::mousePress(a.left->viewport(), Qt::LeftButton, {}, QPoint(100, 200));
    QVERIFY(m_services.drag.inProgress);
    const QPoint over = b.right->viewport()->mapToGlobal(QPoint(100, 100));
    // The pointer shows whether a release would drop: a plus over a final pane, a crossed
    // circle elsewhere.
    QTest::mouseMove(a.left->viewport(), QPoint(100, 220));
    QCOMPARE(a.left->viewport()->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseMove(a.left->viewport(), a.left->viewport()->mapFromGlobal(over));
    QCOMPARE(a.left->viewport()->cursor().shape(), Qt::DragCopyCursor);
    QTest::mouseRelease(a.left->viewport(), Qt::LeftButton, {},
                        a.left->viewport()->mapFromGlobal(over));
    QVERIFY(!m_services.drag.inProgress);
    QCOMPARE(a.left->viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(b.doc->finalSet().recordCount(), qsizetype(2));
    QCOMPARE(b.doc->finalSet().field(FieldName, 1), u"img1.jpg"_s);
    QCOMPARE(b.doc->finalSet().field(FieldImageFile, 1), m_dir + u"/img1.jpg"_s);
    QCOMPARE(b.doc->finalSet().field(FieldDateEntered, 1), u"15.03.2024"_s);
    QCOMPARE(b.doc->finalSet().indexKey(1), u"1"_s);
    QVERIFY(b.doc->IsModified());
    QCOMPARE(b.right->currentIndex(), qsizetype(0)); // a drop never moves the selection
    QVERIFY(a.doc->finalSet().isEmpty());

    // The same drop delivered to the final pane itself (the pointer was not grabbed); the
    // name is there already, so the duplicate question comes first.
    QTest::mousePress(a.left->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    b.ui.answer(Answer::Yes);
    QTest::mouseRelease(b.right->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(b.ui.unexpected.isEmpty());
    QCOMPARE(b.ui.messages.last().buttons, Buttons::YesNo);
    QCOMPARE(b.doc->finalSet().recordCount(), qsizetype(3));
    QCOMPARE(b.doc->finalSet().field(FieldName, 2), u"img0.jpg"_s);
}

// Three ways to end a drag without a drop. The string chooses the branch in the test, so a new row
// needs a matching branch there.
void TestPanes::dragCancelled_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("released over the left pane") << u"left"_s;
    QTest::newRow("Esc before the release") << u"esc"_s;
    QTest::newRow("target document busy") << u"busy"_s;
}

void TestPanes::dragCancelled()
{
    QFETCH(QString, how);
    PaneWindow w(*m_program, m_services);
    PaneWindow::fill(w.doc->preliminarySet(), 2, m_dir);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QTest::mousePress(w.left->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    QVERIFY(m_services.drag.inProgress);
    if (how == u"left") {
        QTest::mouseRelease(w.left->viewport(), Qt::LeftButton, {}, QPoint(100, 30));
    } else {
        if (how == u"esc")
            QTest::keyClick(w.left, Qt::Key_Escape);
        else
            w.doc->setAddingInProgress(true);
        // The release is over the final pane, where a drop would otherwise succeed, so the empty
        // set can only be due to Esc or to the busy document.
        QTest::mouseRelease(w.right->viewport(), Qt::LeftButton, {}, QPoint(100, 30));
    }
    // The drag state has to be cleared even though nothing was dropped; it is shared, so a
    // leftover would affect other windows too.
    QVERIFY(!m_services.drag.inProgress);
    QVERIFY(w.doc->finalSet().isEmpty());
    QVERIFY(!w.doc->IsModified());
}

void TestPanes::keysThatRequestCommands()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 2, m_dir);
    PaneWindow::fill(w.doc->preliminarySet(), 2, m_dir);
    QList<int> commands;
    QList<bool> modal;
    for (CPaneView* pane : {static_cast<CPaneView*>(w.left), static_cast<CPaneView*>(w.right)}) {
        connect(pane, &CSetView::commandRequested, this, [&, pane](int c) {
            commands.append(c);
            modal.append(pane->isModalOperation());
        });
    }
    QSignalSpy menus(w.right, &CSetView::contextMenuRequested);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QTest::keyClick(w.right, Qt::Key_Return);
    QTest::keyClick(w.right, Qt::Key_Space);
    // A real double click starts with its press.
    QTest::mouseClick(w.right->viewport(), Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseDClick(w.right->viewport(), Qt::LeftButton, {}, QPoint(100, 200));
    QTest::keyClick(w.left, Qt::Key_Space);
    QCOMPARE(commands, (QList<int>{cmd::EditSelected, cmd::OpenFinalExternally, cmd::EditSelected,
                                   cmd::OpenPreliminaryExternally}));
    QCOMPARE(modal, (QList<bool>{true, false, true, false}));
    QVERIFY(!w.right->isModalOperation());
    QCOMPARE(w.right->currentIndex(), qsizetype(1));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(305, 205));
    QApplication::sendEvent(w.right->viewport(), &event);
    QCOMPARE(menus.count(), 1);
    QCOMPARE(menus.first().at(1).toPoint(), QPoint(305, 205));
}

void TestPanes::brokenSetAbandonsTheKey()
{
    // A set whose index keys do not cover its records: deleting the last record under a
    // filter cannot find its key. The key press ends with the framework's report, not with
    // an exception through the event loop.
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 3, m_dir);
    filterTo(*w.doc, {0, 1, 2});
    setUpFinalSet(
        *w.doc, [](FinalSetChange& change) { change.set().column(kIndexKeyColumn).removeLast(); });
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w.right->setFocus();
    QTest::keyClick(w.right, Qt::Key_End);
    w.ui.answer(Answer::Yes);
    QTest::keyClick(w.right, Qt::Key_Delete);
    QVERIFY2(w.ui.messageTexts().contains(u"An invalid argument was encountered."_s),
             qPrintable(w.ui.messageTexts().join(u" | ")));
    QCOMPARE(w.doc->fullSet().recordCount(), qsizetype(3));
}

void TestPanes::insertAndDoubleClickAdd()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fill(w.doc->preliminarySet(), 3, m_dir);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // Moves from record 0 to record 1, so Insert has to add img1 and not simply the first record.
    QTest::keyClick(w.left, Qt::Key_Down);
    QTest::keyClick(w.left, Qt::Key_Insert);
    // A double click begins with an ordinary click. Both are sent at y 380 in row 2, and together
    // they must add img2 only once.
    QTest::mouseClick(w.left->viewport(), Qt::LeftButton, {}, QPoint(100, 380));
    QTest::mouseDClick(w.left->viewport(), Qt::LeftButton, {}, QPoint(100, 380));
    QCOMPARE(w.doc->finalSet().recordCount(), qsizetype(2));
    QCOMPARE(w.doc->finalSet().field(FieldName, 0), u"img1.jpg"_s);
    QCOMPARE(w.doc->finalSet().field(FieldName, 1), u"img2.jpg"_s);
    QVERIFY(w.doc->finalSet().isEmpty() == false);
    // The press of the double click may start a drag, which must not be left open.
    QVERIFY(!m_services.drag.inProgress);
}

void TestPanes::clearResetsSelection()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fill(w.doc->preliminarySet(), 100, m_dir);
    // Filling touches only the record table, so the directory is set by hand to make its clearing
    // visible.
    w.doc->currentDirectory() = m_dir + u'/';
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QTest::keyClick(w.left, Qt::Key_End);
    // The pane must really be scrolled first, or the later check for 0 would pass without a reset.
    QVERIFY(w.left->verticalScrollBar()->value() > 0);
    QSignalSpy changed(w.left, &CSetView::preliminaryDirectoryChanged);
    QVERIFY(runCommand(w.left, cmd::ClearPreliminary));
    QVERIFY(w.doc->preliminarySet().isEmpty());
    QVERIFY(w.doc->currentDirectory().isEmpty());
    QCOMPARE(w.left->currentIndex(), qsizetype(0));
    QCOMPARE(w.left->verticalScrollBar()->value(), 0);
    QCOMPARE(changed.count(), 1);
    // The second argument of the signal is false when the set was cleared.
    QCOMPARE(changed.first().at(1).toBool(), false);
}

// The selection keeps its index, which then names the record that moved up. Only the last record
// has no successor, so 2 becomes 1, while an emptied set stays at 0.
void TestPanes::deleteSelected_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("gone");
    QTest::newRow("middle record") << 3 << 1 << 1 << u"img1.jpg"_s;
    QTest::newRow("last record moves the selection up") << 3 << 2 << 1 << u"img2.jpg"_s;
    QTest::newRow("only record") << 1 << 0 << 0 << u"img0.jpg"_s;
}

void TestPanes::deleteSelected()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(int, after);
    QFETCH(QString, gone);
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, count, m_dir);
    w.right->setCurrentIndex(current);
    QTest::keyClick(w.right, Qt::Key_Delete);
    QCOMPARE(w.doc->finalSet().recordCount(), qsizetype(count - 1));
    QVERIFY(!w.doc->finalSet().column(FieldName).contains(gone));
    QCOMPARE(w.right->currentIndex(), qsizetype(after));
    for (int i = 0; i < count - 1; ++i)
        QCOMPARE(w.doc->finalSet().indexKey(i), QString::number(i));
    QVERIFY(w.doc->IsModified());
    QCOMPARE(w.doc->undoPrompt(), u"Отменить удаление изображения?"_s);
    QVERIFY(w.ui.messages.isEmpty());                // no confirmation for one picture
    QCOMPARE(w.ui.redraws.last(), Redraw::AllViews); // the left pane is empty: it may preview
    QCOMPARE(w.ui.lastStatus(), w.doc->statusText());

    // Again on the now empty (or smaller) set until it is empty, then the message.
    while (!w.doc->finalSet().isEmpty())
        QVERIFY(runCommand(w.right, cmd::DeleteSelected));
    runCommand(w.right, cmd::DeleteSelected);
    QCOMPARE(w.ui.messageTexts(), QStringList{u"Набор изображений пуст!"_s});
}

void TestPanes::deleteAll()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 4, m_dir);
    PaneWindow::fill(w.doc->preliminarySet(), 1, m_dir);
    w.right->setCurrentIndex(3);
    w.ui.answer(Answer::No);
    QVERIFY(runCommand(w.right, cmd::DeleteAll));
    QCOMPARE(w.doc->finalSet().recordCount(), qsizetype(4));
    QVERIFY(!w.doc->IsModified());
    w.ui.answer(Answer::Yes);
    runCommand(w.right, cmd::DeleteAll);
    QVERIFY(w.ui.unexpected.isEmpty());
    QCOMPARE(w.ui.messages.last().text, u"Очистить набор изображений?"_s);
    QCOMPARE(w.ui.messages.last().buttons, Buttons::YesNo);
    QVERIFY(w.doc->finalSet().isEmpty());
    QCOMPARE(w.right->currentIndex(), qsizetype(0));
    QCOMPARE(w.ui.waitDepth, 0);
    QVERIFY(w.doc->IsModified());
    QCOMPARE(w.doc->undoPrompt(), u"Отменить очистку итогового набора?"_s);
    QCOMPARE(w.ui.redraws.last(), Redraw::FinalPane);
    w.ui.answer(Answer::Yes);
    w.doc->OnUndoLastAction();
    QCOMPARE(w.doc->finalSet().recordCount(), qsizetype(4));
}

void TestPanes::deleteUnderFilter()
{
    // Full set of 4; the filter shows records 1 and 3.
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 4, m_dir);
    filterTo(*w.doc, {1, 3});
    w.right->setCurrentIndex(1);
    runCommand(w.right, cmd::DeleteSelected);
    QCOMPARE(w.doc->finalSet().column(FieldName), QStringList{u"img1.jpg"_s});
    QCOMPARE(w.doc->fullSet().column(FieldName),
             (QStringList{u"img0.jpg"_s, u"img1.jpg"_s, u"img2.jpg"_s}));
    QCOMPARE(w.doc->finalSet().indexKey(0), u"1"_s); // no renumbering under a filter

    w.ui.answer(Answer::Yes);
    runCommand(w.right, cmd::DeleteAll);
    QVERIFY(w.doc->finalSet().isEmpty());
    QCOMPARE(w.doc->fullSet().column(FieldName), (QStringList{u"img0.jpg"_s, u"img2.jpg"_s}));
}

void TestPanes::tabSwitchesPanes()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fillFinal(*w.doc, 2, m_dir);
    PaneWindow::fill(w.doc->preliminarySet(), 2, m_dir);
    QSignalSpy focus(w.right, &CSetView::focusReceived);
    w.window->show();
    QApplication::setActiveWindow(w.window.get());
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.left->setFocus();
    QTRY_VERIFY(w.left->hasFocus());
    QCOMPARE(w.doc->activePane(), 1);

    QTest::keyClick(w.left, Qt::Key_Tab);
    QTRY_VERIFY(w.right->hasFocus());
    QCOMPARE(w.doc->activePane(), 0);
    QCOMPARE(focus.count(), 1);
    QCOMPARE(w.ui.lastStatus(), w.doc->statusText());
    // The frame moved with the focus, drawn in the selection colour of the final pane.
    QCOMPARE(at(shot(w.right), 8, 5), CPaneView::finalFrameChangeColour());
    QCOMPARE(at(shot(w.left), 8, 5), CPaneView::backgroundColour());
    // A context menu or the menu bar taking the keyboard leaves the frame in place.
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(w.right, &out);
        QCOMPARE(at(shot(w.right), 8, 5), CPaneView::finalFrameChangeColour());
    }
    // So does a dialog opened by the pane; any other loss of the focus erases it.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    w.right->setModalOperation(true);
    QApplication::sendEvent(w.right, &out);
    QCOMPARE(at(shot(w.right), 8, 5), CPaneView::finalFrameChangeColour());
    w.right->setModalOperation(false);
    QApplication::sendEvent(w.right, &out);
    QCOMPARE(at(shot(w.right), 8, 5), CPaneView::backgroundColour());
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w.right, &in);

    // While adding all runs, or a drag is under way, Tab stays.
    w.doc->setAddingInProgress(true);
    QTest::keyClick(w.right, Qt::Key_Tab);
    QVERIFY(w.right->hasFocus());
    w.doc->setAddingInProgress(false);
    m_services.drag.inProgress = true;
    QTest::keyClick(w.right, Qt::Key_Tab);
    QVERIFY(w.right->hasFocus());
    m_services.drag.inProgress = false;
    QTest::keyClick(w.right, Qt::Key_Tab);
    QTRY_VERIFY(w.left->hasFocus());
    QCOMPARE(w.doc->activePane(), 1);
    // A click gives a pane the focus too.
    QTest::mouseClick(w.right->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    QTRY_VERIFY(w.right->hasFocus());
    QCOMPARE(w.doc->activePane(), 0);
}

void TestPanes::previewOfOtherPane()
{
    const QString path = m_dir + u"/blue.png"_s;
    // Larger than the pane: decoded reduced, drawn fitted to the pane.
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(path));
    PaneWindow w(*m_program, m_services);
    std::array<QString, kFieldCount> fields;
    fields[FieldName] = u"blue.png"_s;
    fields[FieldImageFile] = path;
    w.doc->preliminarySet().appendFields(fields);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));

    // A click in the left pane while the final set is empty previews the picture on the right.
    QTest::mouseClick(w.left->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    QVERIFY(w.right->isPreviewShown());
    QVERIFY(w.right->waitForPreview(10000));
    const QSize area =
        pane::previewArea(w.right->viewport()->width(), w.right->viewport()->height());
    const QRect expected = pane::previewRect(QSize(1200, 900), area);
    QVERIFY(expected.width() < 1200);
    QTRY_COMPARE(w.right->previewPictureRect(), expected);
    QImage img = shot(w.right);
    QCOMPARE(at(img, expected.center().x(), expected.center().y()), QColor(Qt::blue));
    QVERIFY(!hasColour(img, QRect(30, 50, 300, 16), CPaneView::emptyTextColour(), 20));

    // A resized pane lays the preview out again at its new size, and back.
    const QSize before = w.right->size();
    w.right->setFixedSize(before + QSize(300, 200));
    const QSize larger =
        pane::previewArea(w.right->viewport()->width(), w.right->viewport()->height());
    QVERIFY(larger != area);
    QTRY_COMPARE(w.right->previewPictureRect(), pane::previewRect(QSize(1200, 900), larger));
    w.right->setFixedSize(before);
    QTRY_COMPARE(w.right->previewPictureRect(), expected);

    // Cropping 50 % off the left halves the source width.
    w.doc->settings().set(IntSetting::giView3, 50);
    QTest::mouseClick(w.left->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    QVERIFY(w.right->waitForPreview(10000));
    QTRY_COMPARE(w.right->previewPictureRect(), pane::previewRect(QSize(600, 900), area));

    // The document's update of all views brings back the pane's own content.
    w.right->OnUpdate();
    QVERIFY(!w.right->isPreviewShown());
    QVERIFY(hasColour(shot(w.right), QRect(30, 50, 300, 16), CPaneView::emptyTextColour(), 20));

    // An icon goes to the animation window, placed in the middle of the pane.
    const QString icon = m_dir + u"/a.ico"_s;
    QImage small(32, 32, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QVERIFY(small.save(icon, "ICO"));
    w.doc->preliminarySet().setField(FieldImageFile, 0, icon);
    QTest::mouseClick(w.left->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    CAnimPictureWnd& anim = w.right->animationWindow();
    QVERIFY2(anim.isLoaded(), "the icon is loaded into the animation window");
    QVERIFY(anim.isVisible());
    QCOMPARE(anim.pos(), pane::previewAnimationPos(anim.pictureSize(), area));
    // The own set filling again stops and unloads it.
    PaneWindow::fillFinal(*w.doc, 1, m_dir);
    shot(w.right);
    QVERIFY(!anim.isLoaded());
    QVERIFY(!anim.isVisible());

    // The other way round: a key released in the final pane previews on the empty left.
    w.doc->preliminarySet().clear();
    setUpFinalSet(*w.doc,
                  [&](FinalSetChange& change) { change.setField(FieldImageFile, 0, path); });
    w.left->OnUpdate();
    QVERIFY(!w.left->isPreviewShown());
    QTest::keyClick(w.right, Qt::Key_Home);
    QVERIFY(w.left->isPreviewShown());
    QVERIFY(w.left->waitForPreview(10000));
    QTRY_VERIFY(!w.left->previewPictureRect().isEmpty());
}

// The rename dialog takes the focus with the pane's modal flag set; afterwards the cache
// forgets the old file and the new one.
void TestPanes::renameKeepsFrameAndForgetsThumbnail()
{
    PaneWindow w(*m_program, m_services);
    PaneWindow::fill(w.doc->preliminarySet(), 2, m_dir);
    const QString old = m_dir + u"/img1.jpg"_s;
    {
        // Filling creates records but no files, and the rename needs a real file to work on. An
        // empty one is enough.
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    w.left->setCurrentIndex(1);
    bool modalDuringDialog = false;
    w.ui.onDialog([&](DialogRequest& r) {
        // Read while the dialog is open, since the flag is set only for that time.
        modalDuringDialog = w.left->isModalOperation();
        // The name is given without an extension; the renamed file keeps the .jpg of the old one.
        static_cast<RenameRequest&>(r).newName = u"renamed"_s;
        return true;
    });
    QVERIFY(runCommand(w.left, cmd::RenamePreliminaryFile));
    QVERIFY(modalDuringDialog);
    QVERIFY(!w.left->isModalOperation());
    const QString renamed = m_dir + u"/renamed.jpg"_s;
    QVERIFY(QFile::exists(renamed));
    // The record has to follow the file, otherwise it would point to a path that no longer exists.
    QCOMPARE(w.doc->preliminarySet().field(FieldImageFile, 1), renamed);
    // Both paths are forgotten, the old one first. A thumbnail cached earlier under the new name
    // would show the wrong picture.
    QCOMPARE(m_thumbs->forgotten, QStringList({old, renamed}));
}

// The test class is declared in a .cpp file, so the generated .moc file has to be included after
// it; without it the class has no meta-object and the program does not link.
QTEST_MAIN(TestPanes)
#include "tst_views_panes.moc"
