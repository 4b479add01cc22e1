// The dialogs of the file operations, the set information and the about box.
#include "dialogs/CErrorDlg.h"
#include "dialogs/CLeftInfo.h"
#include "dialogs/CMyAbout.h"
#include "dialogs/CMyRename.h"
#include "dialogs/CRightInfo.h"
#include "dialogs/DialogRegistry.h"
#include "dialogs/ValueExchange.h"
#include "setops/ChooseDirectoryRequest.h"
#include "setops/FileOperations.h"
#include "setops/ProgressRequest.h"
#include "support/WindowsLeft.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <mutex>
#include <set>
#include <thread>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Ends the program when the control is missing, so the tests can use the pointer without a check.
template <class T> T* control(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Closes the next message box and remembers its text.
void answerNextMessageBox(QString* text)
{
    // To be called before the click that opens the box. The box blocks its caller in its own event
    // loop, and the zero timer fires inside that loop. The string must live until then.
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no message box open the text stays empty, and the comparison in the calling test
        // fails instead of hanging.
        if (!box)
            return;
        *text = box->text();
        box->accept();
    });
}

// Screenshots for the documentation: LUMAREX_SCREENSHOTS names the directory to write to.
void screenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("LUMAREX_SCREENSHOTS");
    // In an ordinary run the variable is not set and nothing is shown or written.
    if (dir.isEmpty())
        return;
    widget.show();
    // Lets the pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    widget.grab().save(QDir(dir).filePath(name));
}

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The dialogs are local variables of the tests and are gone by the time this runs, so a window
    // found here was left behind by something else.
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void everyDialogIsRegistered()
    {
        // Two of these are more than lookups: the progress tests below start their work through
        // the entry found under ProgressRequest::name().
        for (const QString& name :
             {RenameRequest::name(), ErrorListRequest::name(), LeftInfoRequest::name(),
              RightInfoRequest::name(), ChooseDirectoryRequest::name(), ProgressRequest::name()})
            QVERIFY2(DialogRegistry::instance().find(name), qPrintable(name));
    }

    void renameShowsPartsAndLimitsName()
    {
        RenameRequest request;
        request.from = u"Мой кот"_s;
        request.newName = u"cat"_s;
        request.extension = u".jpg"_s;
        CMyRename dialog(request);
        QCOMPARE(control<QLineEdit>(dialog, "1000")->text(), u"Мой кот"_s);
        QVERIFY(control<QLineEdit>(dialog, "1000")->isReadOnly());
        QCOMPARE(control<QLineEdit>(dialog, "1005")->text(), u"cat"_s);
        QCOMPARE(control<QLineEdit>(dialog, "1006")->text(), u".jpg"_s);
        QVERIFY(control<QLineEdit>(dialog, "1006")->isReadOnly());
        QVERIFY(!control<QCheckBox>(dialog, "1013")->isChecked());
        auto* name = control<QLineEdit>(dialog, "1005");
        name->clear();
        // Ten characters more than the limit of 200 are typed; the surplus is dropped and store()
        // later returns exactly 200.
        QTest::keyClicks(name, QString(210, u'x'));
        QCOMPARE(name->text().size(), 200);
        // Set by hand after the check that it starts unchecked, so makeCopy in the result comes
        // from the box.
        control<QCheckBox>(dialog, "1013")->setChecked(true);
        screenshot(dialog, u"dialog-rename.png"_s);
        control<QPushButton>(dialog, "IDOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        RenameRequest out;
        dialog.store(out);
        QCOMPARE(out.newName, QString(200, u'x'));
        QVERIFY(out.makeCopy);
    }

    void renameEmptyNameKeepsDialogOpen()
    {
        RenameRequest request;
        request.newName = u"cat"_s;
        CMyRename dialog(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* name = control<QLineEdit>(dialog, "1005");
        name->clear();
        QString shown;
        // Has to be scheduled first: the click does not return until the message box has been
        // closed.
        answerNextMessageBox(&shown);
        control<QPushButton>(dialog, "IDOK")->click();
        QCOMPARE(shown, fileops_text::noNewName());
        QVERIFY(dialog.isVisible());
        // Rejected is also 0, so this value alone would not show that the dialog is still open;
        // the visibility check before it does.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(dialog.focusWidget(), name);
        // The same dialog accepts a proper name afterwards, so the refusal leaves no lasting
        // state.
        name->setText(u"dog"_s);
        control<QPushButton>(dialog, "IDOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void errorListSortsAlphabetically()
    {
        ErrorListRequest request;
        // The names mix upper and lower case in two scripts. By plain character codes "Яблоко"
        // would come before "арбуз", since Cyrillic capitals precede the small letters; the
        // expected order puts "арбуз" first.
        request.paths = {u"/p/Яблоко.jpg"_s, u"/p/banana.jpg"_s, u"/p/Apple.jpg"_s,
                         u"/p/арбуз.jpg"_s};
        CErrorDlg dialog(request);
        QCOMPARE(dialog.shownPaths(), QStringList({u"/p/Apple.jpg"_s, u"/p/banana.jpg"_s,
                                                   u"/p/арбуз.jpg"_s, u"/p/Яблоко.jpg"_s}));
        QCOMPARE(control<QPushButton>(dialog, "IDOK")->text(), u"Закрыть"_s);
        screenshot(dialog, u"dialog-copy-errors.png"_s);
    }

    void leftInfoShowsTexts()
    {
        LeftInfoRequest request;
        request.directory = u"/home/u/Фото/"_s;
        request.count = u"12"_s;
        request.size = u"35.41 мегабайт"_s;
        // Size and byte count arrive as finished texts. The dialog shows them unchanged and does
        // no calculation of its own.
        request.bytes = u"(37130241 байт)"_s;
        request.failures = u"1"_s;
        CLeftInfo dialog(request);
        QCOMPARE(dialog.windowTitle(), u"Предварительный набор"_s);
        // Pairs the control names with their texts. The numbers don't follow the order of the
        // values: 1006 holds the size and 1005 the bytes.
        for (const auto& [name, text] :
             {std::pair{"1000", request.directory}, std::pair{"1004", request.count},
              std::pair{"1006", request.size}, std::pair{"1005", request.bytes},
              std::pair{"1007", request.failures}}) {
            QCOMPARE(control<QLineEdit>(dialog, name)->text(), text);
            QVERIFY(control<QLineEdit>(dialog, name)->isReadOnly());
        }
        screenshot(dialog, u"dialog-preliminary-info.png"_s);
    }

    // OK shown, Cancel hidden; Esc still cancels, so a typed comment is not taken.
    void rightInfoButtonsAndEscape()
    {
        RightInfoRequest request;
        request.comment = u"старый"_s;
        CRightInfo dialog(request);
        dialog.show();
        // isVisible() is false for all children of a window that is not shown, so the check of the
        // hidden Cancel button means something only from here on.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(control<QPushButton>(dialog, "IDOK")->isVisible());
        QVERIFY(!control<QPushButton>(dialog, "IDCANCEL")->isVisible());
        auto* comment = control<QPlainTextEdit>(dialog, "1011");
        comment->setFocus();
        // Creates a change that Esc has to discard.
        QTest::keyClicks(comment, u"x"_s);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    // The version on disk has its row once the set has a file, read-only like the others.
    void rightInfoDiskVersionRow()
    {
        RightInfoRequest request;
        {
            CRightInfo dialog(request);
            QVERIFY(!dialog.findChild<QLineEdit*>(u"diskVersion"_s));
        }
        request.diskVersion =
            u"Изменён на диске (15.03.2024 10:30:05) другой программой: в окне прежняя версия"_s;
        CRightInfo dialog(request);
        auto* row = control<QLineEdit>(dialog, "diskVersion");
        QCOMPARE(row->text(), request.diskVersion);
        QVERIFY(row->isReadOnly());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(row->width() > row->fontMetrics().horizontalAdvance(request.diskVersion),
                 "the sentence is read whole");
    }

    // Typing stops at 250 characters; a longer comment read from a file is refused on OK
    // instead of being cut unseen.
    void rightInfoCommentLimit()
    {
        RightInfoRequest request;
        // Five below the limit, so of the ten digits typed next "01234" fits and the rest is
        // dropped.
        request.comment = QString(245, u'k');
        {
            CRightInfo dialog(request);
            auto* comment = control<QPlainTextEdit>(dialog, "1011");
            // The digits must be added behind the loaded text, or the expected result below would
            // not match.
            comment->moveCursor(QTextCursor::End);
            QTest::keyClicks(comment, u"0123456789"_s);
            control<QPushButton>(dialog, "IDOK")->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            RightInfoRequest out;
            dialog.store(out);
            QCOMPARE(out.comment, QString(245, u'k') + u"01234"_s);
        }
        // Loaded text may exceed the limit, and the 300 characters are kept until OK refuses them.
        request.comment = QString(300, u'k');
        CRightInfo dialog(request);
        QString shown;
        const auto previous = ValueExchange::setMessageHandler(
            [&shown](QWidget*, const QString& text) { shown = text; });
        control<QPushButton>(dialog, "IDOK")->click();
        // Put back before the comparisons: a failed one returns from the test at once, and the
        // handler would keep a reference to the local string.
        ValueExchange::setMessageHandler(previous);
        QCOMPARE(shown, ValueExchange::lengthMessage(250));
        QVERIFY(dialog.result() != int(QDialog::Accepted));
    }

    void rightInfoScreenshot()
    {
        RightInfoRequest request;
        request.manualSort = u"Выключен"_s;
        request.filter = u"Установлен!"_s;
        request.count = u"148"_s;
        request.size = u"412.07 мегабайт"_s;
        request.bytes = u"(432087552 байт)"_s;
        request.failures = u"0"_s;
        request.setFile = u"/home/u/Каталоги/Отпуск 2024.lmx"_s;
        request.comment = u"Фотографии из поездки на Байкал, отобранные для печати."_s;
        CRightInfo dialog(request);
        // Only the set file and the comment are compared here; the other texts serve as sample
        // content for the picture.
        QCOMPARE(control<QLineEdit>(dialog, "1008")->text(), request.setFile);
        QCOMPARE(control<QPlainTextEdit>(dialog, "1011")->toPlainText(), request.comment);
        screenshot(dialog, u"dialog-final-info.png"_s);
    }

    // Steps run in order off the user-interface thread, all on one; the finish runs once
    // after them, on that thread too.
    void progressRunsStepsInOrder()
    {
        ProgressRequest request;
        request.total = 50;
        std::mutex mutex;
        QList<qsizetype> order;
        std::set<std::thread::id> threads;
        QList<bool> finished;
        request.step = [&](qsizetype i) {
            const std::lock_guard lock(mutex);
            order.append(i);
            threads.insert(std::this_thread::get_id());
        };
        request.finish = [&](bool cancelled) {
            const std::lock_guard lock(mutex);
            finished.append(cancelled);
            threads.insert(std::this_thread::get_id());
        };
        QVERIFY((*DialogRegistry::instance().find(ProgressRequest::name()))(request, nullptr));
        QCOMPARE(request.done, 50);
        QCOMPARE(order.size(), 50);
        for (qsizetype i = 0; i < order.size(); ++i)
            QCOMPARE(order[i], i);
        QCOMPARE(finished, QList<bool>{false});
        QCOMPARE(threads.size(), 1);
        QVERIFY(!threads.count(std::this_thread::get_id()));
    }

    void progressCancel()
    {
        ProgressRequest request;
        // 1000 steps of at least 5 ms need 5 seconds or more, so the cancel after 100 ms falls
        // well inside the run.
        request.total = 1000;
        // Raised on the worker thread and read here, hence atomic.
        std::atomic<int> ran{0};
        request.step = [&](qsizetype) {
            ++ran;
            QThread::msleep(5);
        };
        // Scheduled before the blocking call and carried out in the event loop that runs while the
        // progress dialog is open.
        QTimer::singleShot(100, [] {
            if (auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // A cancelled run returns false, which tells it from a completed one.
        QVERIFY(!(*DialogRegistry::instance().find(ProgressRequest::name()))(request, nullptr));
        QVERIFY2(request.done > 0 && request.done < 1000,
                 qPrintable(QString::number(request.done)));
        // A step that has begun is finished and counted, so the number of calls and done agree
        // after a cancel.
        QCOMPARE(qsizetype(ran.load()), request.done);
    }

    // Cancel pressed while the last step runs: every step ran, and the run is cancelled.
    void progressCancelDuringTheLastStep()
    {
        ProgressRequest request;
        request.total = 3;
        request.step = [&request](qsizetype i) {
            if (i != request.total - 1)
                return;
            QSemaphore pressed;
            QMetaObject::invokeMethod(qApp, [&pressed] {
                if (auto* dialog =
                        qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                    QTest::keyClick(dialog, Qt::Key_Escape);
                pressed.release();
            });
            pressed.acquire();
        };
        QList<bool> finished;
        request.finish = [&finished](bool cancelled) { finished.append(cancelled); };
        QVERIFY(!(*DialogRegistry::instance().find(ProgressRequest::name()))(request, nullptr));
        QCOMPARE(request.done, 3);
        QCOMPARE(finished, QList<bool>{true});
    }

    // The page: body colours, three rows of three small cells coloured on the diagonal, the
    // title, the version, the links and the OK element.
    void aboutPageStructure()
    {
        const QString html = CMyAbout::pageHtml();
        QVERIFY(html.contains(u"id=\"CMyAbout\" bgcolor=\"#fffbf0\" text=\"#6da7e7\""_s));
        QVERIFY(html.contains(u"id=\"Table1\" width=\"370\" height=\"72\""_s));
        // Takes the text after the table's id up to the next end tag, which keeps the cells of the
        // second table out of the counts below.
        const QString table1 = html.section(u"id=\"Table1\""_s, 1).section(u"</table>"_s, 0, 0);
        // The first piece is the rest of the table's own tag and not a row, so mid(1) drops it.
        const QStringList rows = table1.split(u"<tr>"_s, Qt::SkipEmptyParts).mid(1);
        QCOMPARE(rows.size(), 3);
        const QStringList colours{u"#00bfff"_s, u"#ffff66"_s, u"#006699"_s};
        static const QRegularExpression cell(u"<td([^>]*)>"_s);
        for (int r = 0; r < 3; ++r) {
            QStringList attributes;
            for (const auto& m : cell.globalMatch(rows[r]))
                attributes.append(m.captured(1));
            // Three small coloured cells and one for the text.
            QCOMPARE(attributes.size(), 4);
            for (int c = 0; c < 3; ++c) {
                QVERIFY(attributes[c].contains(u"width=\"18\" height=\"20\""_s));
                // The row's colour must be in the cell on the diagonal and in no other of the
                // three: row 1 has #ffff66 in cell 1 and not in cells 0 and 2.
                QCOMPARE(attributes[c].contains(u"bgcolor=\""_s + colours[r]), c == r);
            }
            QVERIFY(attributes[3].contains(u"align=\"center\""_s));
        }
        QVERIFY(rows[0].contains(u"<font color=\"#006699\" size=\"4\"><b>Galvero</b>"_s));
        QVERIFY(rows[1].contains(u"<font size=\"3\">версия 2.60 (beta 1)</font>"_s));
        const QString table2 = html.section(u"id=\"Table2\""_s, 1);
        QVERIFY(table2.contains(u"Страница в Интернете:"_s));
        QVERIFY(table2.contains(u"target=\"_blank\""_s));
        QVERIFY(table2.contains(u"mailto:galvero@example.org?subject=Galvero"_s));
        QVERIFY(table2.contains(u"id=\"ButtonOK\" width=\"80\""_s));
    }

    void aboutLinksAndOk()
    {
        CMyAbout box;
        QCOMPARE(box.windowTitle(), u"О программе"_s);
        QList<QUrl> opened;
        // Collects the addresses instead of starting a browser or a mail program.
        box.setLinkOpener([&](const QUrl& url) { opened.append(url); });
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.browser()->toPlainText().contains(u"Galvero"_s));
        // The signal is sent directly, so the test does not depend on where the link is drawn on
        // the page.
        Q_EMIT box.browser()->anchorClicked(QUrl(u"https://lumarex.example.org/"_s));
        Q_EMIT box.browser()->anchorClicked(QUrl(u"mailto:galvero@example.org?subject=Galvero"_s));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[1].scheme(), u"mailto"_s);
        QVERIFY(box.isVisible());
        screenshot(box, u"dialog-about.png"_s);
        // The page's OK element is a link too. Its address is only a fragment, and the box closes
        // as accepted on it, while the two real links left it open.
        Q_EMIT box.browser()->anchorClicked(QUrl(u"#ButtonOK"_s));
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QVERIFY(!box.isVisible());
    }
};

// Defines main(), so this file has to be built as a program of its own.
QTEST_MAIN(TestFileDialogs)
#include "tst_dialogs_files.moc"
