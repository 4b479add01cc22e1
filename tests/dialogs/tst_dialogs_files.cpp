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
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <mutex>
#include <thread>

using namespace lmx;

namespace {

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
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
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
    if (dir.isEmpty())
        return;
    widget.show();
    QCoreApplication::processEvents();
    widget.grab().save(QDir(dir).filePath(name));
}

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void everyDialogIsRegistered()
    {
        for (const QString& name :
             {RenameRequest::name(), ErrorListRequest::name(), LeftInfoRequest::name(),
              RightInfoRequest::name(), ChooseDirectoryRequest::name(), ProgressRequest::name()})
            QVERIFY2(DialogRegistry::instance().find(name), qPrintable(name));
    }

    void renameShowsPartsAndLimitsName()
    {
        RenameRequest request;
        request.from = QStringLiteral("Мой кот");
        request.newName = QStringLiteral("cat");
        request.extension = QStringLiteral(".jpg");
        CMyRename dialog(request);
        QCOMPARE(control<QLineEdit>(dialog, "1000")->text(), QStringLiteral("Мой кот"));
        QVERIFY(control<QLineEdit>(dialog, "1000")->isReadOnly());
        QCOMPARE(control<QLineEdit>(dialog, "1005")->text(), QStringLiteral("cat"));
        QCOMPARE(control<QLineEdit>(dialog, "1006")->text(), QStringLiteral(".jpg"));
        QVERIFY(control<QLineEdit>(dialog, "1006")->isReadOnly());
        QVERIFY(!control<QCheckBox>(dialog, "1013")->isChecked());
        auto* name = control<QLineEdit>(dialog, "1005");
        name->clear();
        QTest::keyClicks(name, QString(210, u'x'));
        QCOMPARE(name->text().size(), 200);
        control<QCheckBox>(dialog, "1013")->setChecked(true);
        screenshot(dialog, QStringLiteral("dialog-rename.png"));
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
        request.newName = QStringLiteral("cat");
        CMyRename dialog(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* name = control<QLineEdit>(dialog, "1005");
        name->clear();
        QString shown;
        answerNextMessageBox(&shown);
        control<QPushButton>(dialog, "IDOK")->click();
        QCOMPARE(shown, fileops_text::noNewName());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(dialog.focusWidget(), name);
        name->setText(QStringLiteral("dog"));
        control<QPushButton>(dialog, "IDOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void errorListSortsAlphabetically()
    {
        ErrorListRequest request;
        request.paths = {QStringLiteral("/p/Яблоко.jpg"), QStringLiteral("/p/banana.jpg"),
                         QStringLiteral("/p/Apple.jpg"), QStringLiteral("/p/арбуз.jpg")};
        CErrorDlg dialog(request);
        QCOMPARE(dialog.shownPaths(),
                 QStringList({QStringLiteral("/p/Apple.jpg"), QStringLiteral("/p/banana.jpg"),
                              QStringLiteral("/p/арбуз.jpg"), QStringLiteral("/p/Яблоко.jpg")}));
        QCOMPARE(control<QPushButton>(dialog, "IDOK")->text(), QStringLiteral("Закрыть"));
        screenshot(dialog, QStringLiteral("dialog-copy-errors.png"));
    }

    void leftInfoShowsTexts()
    {
        LeftInfoRequest request;
        request.directory = QStringLiteral("/home/u/Фото/");
        request.count = QStringLiteral("12");
        request.size = QStringLiteral("35.41 мегабайт");
        request.bytes = QStringLiteral("(37130241 байт)");
        request.failures = QStringLiteral("1");
        CLeftInfo dialog(request);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Предварительный набор"));
        for (const auto& [name, text] :
             {std::pair{"1000", request.directory}, std::pair{"1004", request.count},
              std::pair{"1006", request.size}, std::pair{"1005", request.bytes},
              std::pair{"1007", request.failures}}) {
            QCOMPARE(control<QLineEdit>(dialog, name)->text(), text);
            QVERIFY(control<QLineEdit>(dialog, name)->isReadOnly());
        }
        screenshot(dialog, QStringLiteral("dialog-preliminary-info.png"));
    }

    // OK shown, Cancel hidden; Esc still cancels, so a typed comment is not taken.
    void rightInfoButtonsAndEscape()
    {
        RightInfoRequest request;
        request.comment = QStringLiteral("старый");
        CRightInfo dialog(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(control<QPushButton>(dialog, "IDOK")->isVisible());
        QVERIFY(!control<QPushButton>(dialog, "IDCANCEL")->isVisible());
        auto* comment = control<QPlainTextEdit>(dialog, "1011");
        comment->setFocus();
        QTest::keyClicks(comment, QStringLiteral("x"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    // Typing stops at 250 characters; a longer comment read from a file is refused on OK
    // instead of being cut unseen.
    void rightInfoCommentLimit()
    {
        RightInfoRequest request;
        request.comment = QString(245, u'k');
        {
            CRightInfo dialog(request);
            auto* comment = control<QPlainTextEdit>(dialog, "1011");
            comment->moveCursor(QTextCursor::End);
            QTest::keyClicks(comment, QStringLiteral("0123456789"));
            control<QPushButton>(dialog, "IDOK")->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            RightInfoRequest out;
            dialog.store(out);
            QCOMPARE(out.comment, QString(245, u'k') + QStringLiteral("01234"));
        }
        request.comment = QString(300, u'k');
        CRightInfo dialog(request);
        QString shown;
        const auto previous = ValueExchange::setMessageHandler(
            [&shown](QWidget*, const QString& text) { shown = text; });
        control<QPushButton>(dialog, "IDOK")->click();
        ValueExchange::setMessageHandler(previous);
        QCOMPARE(shown, ValueExchange::lengthMessage(250));
        QVERIFY(dialog.result() != int(QDialog::Accepted));
    }

    void rightInfoScreenshot()
    {
        RightInfoRequest request;
        request.manualSort = QStringLiteral("Выключен");
        request.filter = QStringLiteral("Установлен!");
        request.count = QStringLiteral("148");
        request.size = QStringLiteral("412.07 мегабайт");
        request.bytes = QStringLiteral("(432087552 байт)");
        request.failures = QStringLiteral("0");
        request.setFile = QStringLiteral("/home/u/Каталоги/Отпуск 2024.lmx");
        request.comment = QStringLiteral("Фотографии из поездки на Байкал, отобранные для печати.");
        CRightInfo dialog(request);
        QCOMPARE(control<QLineEdit>(dialog, "1008")->text(), request.setFile);
        QCOMPARE(control<QPlainTextEdit>(dialog, "1011")->toPlainText(), request.comment);
        screenshot(dialog, QStringLiteral("dialog-final-info.png"));
    }

    // Steps run in order off the user-interface thread; a cancel lets the running one end.
    void progressRunsStepsInOrder()
    {
        ProgressRequest request;
        request.total = 50;
        std::mutex mutex;
        QList<qsizetype> order;
        bool offThread = true;
        const auto ui = std::this_thread::get_id();
        request.step = [&](qsizetype i) {
            const std::lock_guard lock(mutex);
            order.append(i);
            offThread = offThread && std::this_thread::get_id() != ui;
        };
        QVERIFY((*DialogRegistry::instance().find(ProgressRequest::name()))(request, nullptr));
        QCOMPARE(request.done, 50);
        QCOMPARE(order.size(), 50);
        for (qsizetype i = 0; i < order.size(); ++i)
            QCOMPARE(order[i], i);
        QVERIFY(offThread);
    }

    void progressCancel()
    {
        ProgressRequest request;
        request.total = 1000;
        std::atomic<int> ran{0};
        request.step = [&](qsizetype) {
            ++ran;
            QThread::msleep(5);
        };
        QTimer::singleShot(100, [] {
            if (auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!(*DialogRegistry::instance().find(ProgressRequest::name()))(request, nullptr));
        QVERIFY2(request.done > 0 && request.done < 1000,
                 qPrintable(QString::number(request.done)));
        QCOMPARE(qsizetype(ran.load()), request.done);
    }

    // The page: body colours, three rows of three small cells coloured on the diagonal, the
    // title, the version, the links and the OK element.
    void aboutPageStructure()
    {
        const QString html = CMyAbout::pageHtml();
        QVERIFY(
            html.contains(QStringLiteral("id=\"CMyAbout\" bgcolor=\"#fffbf0\" text=\"#6da7e7\"")));
        QVERIFY(html.contains(QStringLiteral("id=\"Table1\" width=\"370\" height=\"72\"")));
        const QString table1 = html.section(QStringLiteral("id=\"Table1\""), 1)
                                   .section(QStringLiteral("</table>"), 0, 0);
        const QStringList rows = table1.split(QStringLiteral("<tr>"), Qt::SkipEmptyParts).mid(1);
        QCOMPARE(rows.size(), 3);
        const QStringList colours{QStringLiteral("#00bfff"), QStringLiteral("#ffff66"),
                                  QStringLiteral("#006699")};
        static const QRegularExpression cell(QStringLiteral("<td([^>]*)>"));
        for (int r = 0; r < 3; ++r) {
            QStringList attributes;
            for (const auto& m : cell.globalMatch(rows[r]))
                attributes.append(m.captured(1));
            QCOMPARE(attributes.size(), 4);
            for (int c = 0; c < 3; ++c) {
                QVERIFY(attributes[c].contains(QStringLiteral("width=\"18\" height=\"20\"")));
                QCOMPARE(attributes[c].contains(QStringLiteral("bgcolor=\"") + colours[r]), c == r);
            }
            QVERIFY(attributes[3].contains(QStringLiteral("align=\"center\"")));
        }
        QVERIFY(
            rows[0].contains(QStringLiteral("<font color=\"#006699\" size=\"4\"><b>Galvero</b>")));
        QVERIFY(rows[1].contains(QStringLiteral("<font size=\"3\">версия 2.60 (beta 1)</font>")));
        const QString table2 = html.section(QStringLiteral("id=\"Table2\""), 1);
        QVERIFY(table2.contains(QStringLiteral("Страница в Интернете:")));
        QVERIFY(table2.contains(QStringLiteral("target=\"_blank\"")));
        QVERIFY(table2.contains(QStringLiteral("mailto:galvero@example.org?subject=Galvero")));
        QVERIFY(table2.contains(QStringLiteral("id=\"ButtonOK\" width=\"80\"")));
    }

    void aboutLinksAndOk()
    {
        CMyAbout box;
        QCOMPARE(box.windowTitle(), QStringLiteral("О программе"));
        QList<QUrl> opened;
        box.setLinkOpener([&](const QUrl& url) { opened.append(url); });
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.browser()->toPlainText().contains(QStringLiteral("Galvero")));
        Q_EMIT box.browser()->anchorClicked(QUrl(QStringLiteral("https://lumarex.example.org/")));
        Q_EMIT box.browser()->anchorClicked(
            QUrl(QStringLiteral("mailto:galvero@example.org?subject=Galvero")));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[1].scheme(), QStringLiteral("mailto"));
        QVERIFY(box.isVisible());
        screenshot(box, QStringLiteral("dialog-about.png"));
        Q_EMIT box.browser()->anchorClicked(QUrl(QStringLiteral("#ButtonOK")));
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QVERIFY(!box.isVisible());
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_dialogs_files.moc"
