// Every dialog of the program is wide enough for its title and shows its lists' lines whole.
#include "EveryDialog.h"
#include "dialogs/CFromDir.h"
#include "dialogs/DialogFit.h"
#include "support/WindowsLeft.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// The title bar's text alone, in the bold title font most window managers use, plus the
// least a bar needs for a close button and its margins.
int titleFloor(const QString& title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Twice the font's height stands for the button and margins: a title 300 px long in a font 20
    // px high needs a dialog of at least 340 px.
    return metrics.horizontalAdvance(title) + 2 * metrics.height();
}

// The lines of the dialog's lists that are cut: shown narrower than they need, or running
// past the visible part while they would fit the list's cap. Lines past the cap must scroll.
QStringList cutLines(QDialog& dialog)
{
    QStringList cut;
    // The search goes through all levels of children, so it also reaches views that belong to a
    // popup, such as a combo box's list. Those have a window of their own, and the window test
    // below leaves them out.
    const QList<QAbstractItemView*> views = dialog.findChildren<QAbstractItemView*>();
    for (QAbstractItemView* view : views) {
        if (view->window() != &dialog || !view->model())
            continue;
        // The cap is asked for each view, as it decides which of the two rules below a line has to
        // meet.
        const int cap = listWidthCap(*view);
        const QAbstractItemModel* model = view->model();
        // Only rows directly under the view's root are walked; children of a tree's branches are
        // not measured.
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
                const QModelIndex index = model->index(r, c, view->rootIndex());
                const QString text = index.data().toString();
                // The size hint is what the line wants, the visual rectangle what the view gives
                // it. The rectangle is in viewport coordinates, so its x shifts when the list is
                // scrolled.
                const int needed = view->sizeHintForIndex(index).width();
                const QRect shown = view->visualRect(index);
                // A line past the cap may be cut as long as the user can scroll to the rest. With
                // a cap of 600, a line that needs 900 and gets 580 is reported if the scroll bar's
                // maximum is 0, and accepted if it is above 0. The tests for lines that fit are
                // then skipped.
                if (needed > cap) {
                    if (view->horizontalScrollBar()->maximum() == 0 && shown.width() < needed)
                        cut.append(u"%1 (neither whole nor scrolling)"_s.arg(text));
                    continue;
                }
                // A line within the cap must get its full width, scroll bar or not: 250 px given
                // to a line that needs 300 is reported as "250 of 300 px".
                if (shown.width() < needed)
                    cut.append(u"%1 (%2 of %3 px)"_s.arg(text).arg(shown.width()).arg(needed));
                else if (qobject_cast<QListView*>(view) &&
                         view->horizontalScrollBar()->maximum() == 0 &&
                         shown.x() + needed > view->viewport()->width())
                    cut.append(u"%1 (past the list's edge)"_s.arg(text));
            }
        }
    }
    return cut;
}

// Screenshots for the documentation: LUMAREX_SCREENSHOTS names the directory to write to. Run
// on a display with a window manager (scripts/dialog-screenshots.sh), the picture takes the
// window's frame and title bar from the screen.
void framedScreenshot(QDialog& dialog, const QString& name)
{
    // Without the variable the function returns at once, so an ordinary run does not pay for the
    // wait below.
    const QString dir = qEnvironmentVariable("LUMAREX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QTest::qWait(400); // the window manager frames the window
    // Read after the wait, since the frame's size is known only once the window manager has added
    // it. Window 0 in the grab below means the screen itself, which is why the title bar gets into
    // the picture.
    const QRect frame = dialog.frameGeometry();
    dialog.screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(QDir(dir).filePath(u"framed-%1.png"_s.arg(name)));
}

} // namespace

class TestDialogFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    // Runs after each test function, also after a failed one, so a window left open is reported
    // with the test that left it.
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }

    // Each registered dialog, opened the way the program opens it, with long file names
    // wherever it lists some.
    void everyDialogFitsItsTitleAndLines()
    {
        const QStringList problems = m_dialogs.walk([](const QString& name, QDialog& dialog) {
            QString problem;
            if (dialog.width() < titleFloor(dialog.windowTitle()))
                problem =
                    u"%1 px for the title \"%2\""_s.arg(dialog.width()).arg(dialog.windowTitle());
            // Qt lays out its own file dialog.
            if (!qobject_cast<QFileDialog*>(&dialog)) {
                const QStringList cut = cutLines(dialog);
                if (!cut.isEmpty())
                    problem += u" cut: "_s + cut.join(u", "_s);
            }
            framedScreenshot(dialog, name);
            return problem;
        });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"\n"_s)));
    }

    // Typing in the reform dialog lists more names later: the list widens for them, the
    // preview square moves along, the dialog grows, and nothing of it shrinks again.
    void reformListWidensForNamesListedLater()
    {
        FromDirRequest request;
        CFromDir dialog(request);
        // A short title leaves the list its own width: only the names can widen it.
        dialog.setWindowTitle(u"R"_s);
        fitToTitleAndContent(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* list = dialog.findChild<QListView*>(u"1001"_s);
        QVERIFY(list);
        const int widthBefore = dialog.width();

        dialog.findChild<QLineEdit*>(u"1000"_s)->setText(m_dialogs.folder().path() + u'/');
        QTRY_VERIFY(dialog.width() > widthBefore);
        QTRY_VERIFY2(cutLines(dialog).isEmpty(), qPrintable(cutLines(dialog).join(u", "_s)));
        const QRect listRect = list->geometry();
        QVERIFY2(dialog.previewLeft() >= listRect.right(),
                 qPrintable(u"preview at %1, list ends at %2"_s.arg(dialog.previewLeft())
                                .arg(listRect.right())));
        QVERIFY(dialog.previewLeft() + CFromDir::kPreviewSide <= dialog.width());

        const int widened = dialog.width();
        dialog.findChild<QLineEdit*>(u"1000"_s)->clear();
        QCoreApplication::processEvents();
        QCOMPARE(dialog.width(), widened);
    }

private:
    lmx::test::EveryDialog m_dialogs;
};

QTEST_MAIN(TestDialogFit)
#include "tst_dialogs_fit.moc"
