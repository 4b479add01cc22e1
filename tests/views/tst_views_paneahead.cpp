/*
 * Checks which list of image paths the left pane hands to its thumbnail source to be made ahead,
 * and from which row the work should start. A recording source takes the place of the real one and
 * logs the calls, while the tests mark single thumbnails as pending or ready to hold the list back
 * or let it go. After a change the pane has to be updated and painted before the log is read. The
 * recorder lives as long as the test object, so its log is emptied before a test starts.
 */
#include "PaneFixture.h"
#include "support/WindowsLeft.h"

#include <QScrollBar>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// Records what the panes hand to be made ahead.
class AheadRecorder : public FakeThumbnails
{
public:
    struct Hand
    {
        int group = -1;
        quint64 listId = 0;
        QStringList paths;
        qsizetype startAt = -1;
    };
    void makeAhead(int group, quint64 listId, const QStringList& paths, int,
                   qsizetype startAt) override
    {
        hands.append({group, listId, paths, startAt});
    }
    QList<Hand> hands;
};

// Rebuilds the paths expected from PaneWindow::fill in record order: count 3 gives img0.jpg,
// img1.jpg and img2.jpg under dir.
QStringList pathsOf(const QString& dir, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << dir + u"/img%1.jpg"_s.arg(i);
    return out;
}

// The grab renders the viewport at once into a discarded pixmap, so the pane paints without a
// shown window or an event loop.
void paint(CPaneView* pane)
{
    pane->OnUpdate();
    pane->viewport()->grab();
}

} // namespace

class TestPaneAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_program = std::make_unique<TestProgram>();
        m_services = ViewServices{};
        m_services.thumbnails = &m_source;
        m_source.hands.clear();
    }
    void cleanup()
    {
        m_program.reset();
        lmx::test::verifyNoWindowsLeft();
    }

    // The set goes ahead once the screen is complete, from the next screen in the direction of
    // the last scroll.
    void theSetGoesAheadFromWhereTheUserIsHeading()
    {
        PaneWindow w(*m_program, m_services);
        const QString dir = m_program->dir.path();
        PaneWindow::fill(w.doc->preliminarySet(), 40, dir);
        m_source.setPending(dir + u"/img0.jpg"_s);
        paint(w.left);
        QVERIFY(m_source.hands.isEmpty()); // a thumbnail of the screen still waits
        m_source.setReady(dir + u"/img0.jpg"_s, QSize(640, 480), Qt::red);
        paint(w.left);
        // lastVisibleRow() counts from 0, so adding 1 gives the number of rows on the screen,
        // which is also the first row below it.
        const qsizetype rows = w.left->lastVisibleRow() + 1;
        QVERIFY(rows > 1 && rows < 10);
        QCOMPARE(m_source.hands.size(), 1);
        const AheadRecorder::Hand first = m_source.hands.last();
        QCOMPARE(first.group, 0);
        QCOMPARE(first.paths, pathsOf(dir, 40));
        QCOMPARE(first.startAt, rows);

        QScrollBar* bar = w.left->verticalScrollBar();
        const int units = w.left->scrollUnitsPerImage();
        bar->setValue(20 * units);
        paint(w.left);
        QCOMPARE(m_source.hands.last().listId, first.listId); // the same list, moved on
        // With record 20 on top and, say, 5 rows visible, the work starts at 25.
        QCOMPARE(m_source.hands.last().startAt, 20 + rows);
        bar->setValue(12 * units);
        paint(w.left);
        // After scrolling up from 20 to 12, the start lies two screens above the top: 12 - 10 = 2
        // for 5 rows. For 7 rows 12 - 14 would be negative and is cut to 0.
        QCOMPARE(m_source.hands.last().startAt, std::max<qsizetype>(0, 12 - 2 * rows));
        const qsizetype handed = m_source.hands.size();
        paint(w.left); // a repaint where the user is moves nothing
        QCOMPARE(m_source.hands.size(), handed);
    }

    // Another folder's records, or none: the old list is dropped at once, before the new
    // screen is complete.
    void aNewSetDropsTheOldListAtOnce()
    {
        PaneWindow w(*m_program, m_services);
        const QString dir = m_program->dir.path();
        CRecordTable& set = w.doc->preliminarySet();
        PaneWindow::fill(set, 20, dir);
        paint(w.left);
        QCOMPARE(m_source.hands.size(), 1);
        const quint64 old = m_source.hands.last().listId;

        set.clear();
        const QString other = dir + u"/other"_s;
        PaneWindow::fill(set, 10, other);
        // The pending thumbnail holds the new list back, so the next call can only be the dropping
        // of the old one.
        m_source.setPending(other + u"/img0.jpg"_s);
        paint(w.left);
        QCOMPARE(m_source.hands.size(), 2);
        // A drop is an empty path list under the id of the list it ends.
        QCOMPARE(m_source.hands.last().listId, old);
        QVERIFY(m_source.hands.last().paths.isEmpty());
        paint(w.left);
        QCOMPARE(m_source.hands.size(), 2); // dropped once; the new list waits for its screen

        m_source.setReady(other + u"/img0.jpg"_s, QSize(640, 480), Qt::red);
        paint(w.left);
        QCOMPARE(m_source.hands.size(), 3);
        const quint64 next = m_source.hands.last().listId;
        QVERIFY(next != old);
        QCOMPARE(m_source.hands.last().paths, pathsOf(other, 10));

        set.clear();
        paint(w.left);
        // An empty set has no list to follow, so just one call is added, the drop.
        QCOMPARE(m_source.hands.size(), 4);
        QCOMPARE(m_source.hands.last().listId, next);
        QVERIFY(m_source.hands.last().paths.isEmpty());
    }

private:
    std::unique_ptr<TestProgram> m_program;
    AheadRecorder m_source;
    ViewServices m_services;
};

QTEST_MAIN(TestPaneAhead)
#include "tst_views_paneahead.moc"
