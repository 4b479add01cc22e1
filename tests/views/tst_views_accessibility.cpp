// The panes as a screen reader meets them: lists of the records on screen, each named with
// its picture's name and the texts beside it, the current one selected, and a visible focus
// also while a pane has no record to frame.
#include "PaneFixture.h"

#include "support/WindowsLeft.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

QImage shot(CPaneView* pane)
{
    return pane->viewport()->grab().toImage();
}

} // namespace

class TestPaneAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_program = std::make_unique<TestProgram>();
        m_thumbs = std::make_unique<FakeThumbnails>();
        m_services = ViewServices{};
        m_services.thumbnails = m_thumbs.get();
        m_dir = m_program->dir.path();
    }

    void cleanup()
    {
        m_thumbs.reset();
        m_program.reset();
        lmx::test::verifyNoWindowsLeft();
    }

    void finalPaneListsTheRecordsOnScreen()
    {
        PaneWindow w(*m_program, m_services);
        PaneWindow::fillFinal(*w.doc, 30, m_dir);
        setFinalField(*w.doc, 1, 0, u"Залив"_s);
        setFinalField(*w.doc, 2, 0, u"2024"_s);
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.right);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"Итоговый набор"_s);
        const pane::VisibleRange range = w.right->visibleRecords();
        QCOMPARE(range.first, 0);
        QVERIFY(range.end > 1 && range.end < 30);
        // The rows, then the scroll bars.
        const int bars = int(w.right->verticalScrollBar()->isVisible()) +
                         int(w.right->horizontalScrollBar()->isVisible());
        QCOMPARE(list->childCount(), int(range.end) + bars);

        QAccessibleInterface* first = list->child(0);
        QCOMPARE(first->role(), QAccessible::ListItem);
        // The fields the view settings show, those with a value.
        QCOMPARE(first->text(QAccessible::Name), u"img0.jpg; Поле 1: Залив; Поле 2: 2024"_s);
        QVERIFY(first->state().selected);
        QVERIFY(!list->child(1)->state().selected);
        QCOMPARE(list->indexOfChild(list->child(2)), 2);
        QCOMPARE(list->child(2)->parent(), list);
        const QRect frame = w.right->recordRect(2);
        QCOMPARE(list->child(2)->rect(),
                 QRect(w.right->viewport()->mapToGlobal(frame.topLeft()), frame.size()));
        QCOMPARE(
            list->childAt(list->child(2)->rect().center().x(), list->child(2)->rect().center().y()),
            list->child(2));
        QCOMPARE(list->child(int(range.end))->role(), QAccessible::ScrollBar);

        // Scrolled to the end, the items are the last records; the current one is selected.
        w.right->setFocus();
        QTest::keyClick(w.right, Qt::Key_End);
        const pane::VisibleRange end = w.right->visibleRecords();
        QCOMPARE(end.end, 30);
        QAccessibleInterface* last = list->child(int(end.end - end.first) - 1);
        QVERIFY(last->text(QAccessible::Name).startsWith(u"img29.jpg"_s));
        QVERIFY(last->state().selected);
        QVERIFY(first->state().invisible); // record 0, off screen now
    }

    void leftPaneTellsPixelsSizeAndDate()
    {
        PaneWindow w(*m_program, m_services);
        PaneWindow::fill(w.doc->preliminarySet(), 2, m_dir);
        QFile file(m_dir + u"/img0.jpg"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
        file.close();
        m_thumbs->setReady(file.fileName(), QSize(640, 480), Qt::red);
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.left);
        QCOMPARE(list->text(QAccessible::Name), u"Предварительный набор"_s);
        const QStringList texts = list->child(0)->text(QAccessible::Name).split(u"; "_s);
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts.mid(0, 3), (QStringList{u"img0.jpg"_s, u"640x480x24b"_s, u"2.00 KB"_s}));
        // A picture that is not there: its name alone.
        QCOMPARE(list->child(1)->text(QAccessible::Name), u"img1.jpg"_s);
    }

    void emptyPaneDescribesItselfAndShowsItsFocus()
    {
        PaneWindow w(*m_program, m_services);
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.right);
        for (int i = 0; i < list->childCount(); ++i)
            QCOMPARE(list->child(i)->role(), QAccessible::ScrollBar);
        QVERIFY(list->text(QAccessible::Description).startsWith(u"ИТОГОВЫЙ НАБОР."_s));

        const QImage unfocused = shot(w.right);
        QApplication::setActiveWindow(w.window.get());
        w.right->setFocus();
        QTRY_VERIFY(w.right->hasFocus());
        QVERIFY2(shot(w.right) != unfocused, "the focused empty pane looks unfocused");
        w.left->setFocus();
        QTRY_VERIFY(w.left->hasFocus());
        QCOMPARE(shot(w.right), unfocused);
    }

private:
    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<FakeThumbnails> m_thumbs;
    ViewServices m_services;
    QString m_dir;
};

QTEST_MAIN(TestPaneAccessibility)
#include "tst_views_accessibility.moc"
