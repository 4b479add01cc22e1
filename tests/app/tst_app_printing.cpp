// The print commands in the program: the preview in the main frame's place of the set
// windows, printing with and without the print dialog, the nothing-to-print message.
#include "AppFixture.h"

#include "app/CChildFrame.h"
#include "app/CommandTable.h"
#include "app/PrintController.h"
#include "dialogs/CPrintSetup.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "printing/ContactSheet.h"
#include "support/DocumentFixture.h"
#include "support/PdfInfo.h"
#include "support/WindowsLeft.h"
#include "views/CSheetPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace lmx;
using namespace Qt::StringLiterals;
using lmx::test::AppFixture;
using lmx::test::pdfInfo;

namespace {

void fill(CLumarexDoc& doc, int count)
{
    test::setUpFinalSet(doc, [&](FinalSetChange& change) {
        for (int i = 1; i <= count; ++i) {
            std::array<QString, kFieldCount> f;
            f[0] = u"img%1.jpg"_s.arg(i);
            f[12] = lmx::test::fixturePath(u"images/jpeg_rgb_640x480.jpg"_s);
            change.set().appendFields(f);
        }
    });
}

// Gives -1 when pdfinfo reports no page count, so a PDF that was never written can be told from a
// count. The data rows below use -1 in that sense.
int pdfPages(const QString& pdf)
{
    const QByteArray pages = pdfInfo(pdf, "Pages");
    return pages.isEmpty() ? -1 : pages.toInt();
}

// "841.89 x 595.276 pts (A4)": wider than high.
bool pdfIsLandscape(const QString& pdf)
{
    // Splitting at single spaces puts the width in part 0, the "x" in part 1 and the height in
    // part 2. An empty answer splits into one empty part, which the size test turns into false
    // before part 2 is read.
    const QList<QByteArray> parts = pdfInfo(pdf, "Page size").split(' ');
    return parts.size() >= 3 && parts[0].toDouble() > parts[2].toDouble();
}

// A printer that writes into a PDF file, or none at all (an empty file name): tests never
// reach a real print queue.
std::function<void(QPrinter&)> pdfPrinter(const QString& file)
{
    // The file name is captured by value because the returned function is called long after
    // pdfPrinter has ended.
    return [file](QPrinter& printer) {
        printer.setPrinterName(QString());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    };
}

QString writeSet(const QString& path, int records)
{
    AppFixture writer;
    if (!writer.start())
        return {};
    CLumarexDoc& doc = *writer.app->documents().first();
    fill(doc, records);
    return doc.OnSaveDocument(path) ? path : QString();
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row. The fixtures are locals of
    // the tests, so they are already destroyed here and a window that still exists was leaked.
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void nothingToPrint()
    {
        AppFixture f;
        QVERIFY(f.start());
        f.frame().show();
        PrintController& printing = f.frame().printing();
        CLumarexDoc& doc = f.frame().activeChildFrame()->document();
        bool dialogShown = false;
        // Records the call and answers "accepted" in one expression. The flag must stay false: the
        // check for an empty set has to come before the dialog.
        printing.runPrintDialog = [&](QPrinter&, int, QWidget*) { return dialogShown = true; };
        printing.OnFilePrintPreview(doc);
        printing.OnFilePrint(doc, true);
        printing.OnFilePrint(doc, false);
        // The text says that there are no objects to print. Three equal entries show that the
        // preview, the print with dialog and the direct print each report it exactly once.
        QCOMPARE(f.services.texts(), QStringList(3, u"Нет объектов для вывода на печать!"_s));
        QVERIFY(!printing.isPreviewShown());
        QVERIFY(!dialogShown);
    }

    // Walks through one life of the preview: open, turn a page, change the layout, leave with
    // Escape. The state set up first (a maximised child, a known status text) is what must be back
    // at the end.
    void previewTakesTheFrameAndGivesItBack()
    {
        AppFixture f;
        QVERIFY(f.start());
        CMainFrame& frame = f.frame();
        frame.resize(1000, 800);
        frame.show();
        // Toolbar visibility and keyboard focus are checked below, and both need a window that is
        // really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CChildFrame* child = frame.activeChildFrame();
        child->showMaximized();
        CLumarexDoc& doc = child->document();
        fill(doc, 45);
        // A text the program would not produce itself, so the last check proves that the earlier
        // text was put back and not computed anew.
        frame.setSetStatusText(u"set text"_s);
        PrintController& printing = frame.printing();

        printing.OnFilePrintPreview(doc);
        QVERIFY(printing.isPreviewShown());
        CSheetPreview* preview = printing.preview();
        // QMainWindow deletes a central widget that is simply replaced, so the frame has to take
        // the MDI area out before it puts the preview in. The checks after Escape depend on that
        // area and its child windows having survived.
        QCOMPARE(frame.centralWidget(), preview);
        QVERIFY(frame.toolBar()->isHidden());
        QVERIFY(frame.directoryToolBar()->isHidden());
        QCOMPARE(frame.setStatusText(), u"Страница 1"_s);
        QCOMPARE(preview->pageCount(), 3);
        // The page may be drawn only once events are handled, so this polls while the event loop
        // runs.
        QTRY_VERIFY(preview->isPageShown(1));
        preview->action(u"next"_s)->trigger();
        QCOMPARE(frame.setStatusText(), u"Страница 2"_s);

        // The layout changed while the preview is open: its pages follow.
        doc.settings().set(IntSetting::giPrint6, 1);
        // Writing the setting does not by itself reach the preview in this test; the refresh is
        // asked for explicitly. The 45 records then need 12 pages in place of 3, which fits four
        // to a page: eleven full pages hold 44 and the last holds one.
        printing.refreshPreview();
        QCOMPARE(printing.preview()->pageCount(), 12);
        // The reader stays on page 2 although the page count changed.
        QCOMPARE(printing.preview()->currentPage(), 2);

        // The key goes to whichever widget has the focus in the frame, so this also checks that
        // the preview took the focus when it opened.
        QTest::keyClick(frame.focusWidget(), Qt::Key_Escape);
        // Closing may finish in a later event. The local preview pointer must not be used from
        // here on.
        QTRY_VERIFY(!printing.isPreviewShown());
        QCOMPARE(frame.centralWidget(), frame.mdiArea());
        QCOMPARE(frame.activeChildFrame(), child);
        QVERIFY(child->isMaximized());
        QVERIFY(!frame.toolBar()->isHidden());
        QVERIFY(!frame.directoryToolBar()->isHidden());
        QCOMPARE(frame.setStatusText(), u"set text"_s);
    }

    // The commands from the frame's routing: preview, and during it the print layout dialog,
    // whose change the pages follow; everything else waits until the preview is closed.
    void routedCommands()
    {
        AppFixture f;
        QVERIFY(f.start());
        CMainFrame& frame = f.frame();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CLumarexDoc& doc = frame.activeChildFrame()->document();
        fill(doc, 45);
        QVERIFY(frame.isCommandEnabled(cmd::PrintPreview));
        frame.routeCommand(cmd::PrintPreview);
        PrintController& printing = frame.printing();
        QVERIFY(printing.isPreviewShown());
        QCOMPARE(printing.preview()->pageCount(), 3);
        // PrintPreview is itself in the list: a second preview cannot be started over the first.
        for (int off : {cmd::Save, cmd::New, cmd::Sort, cmd::PrintPreview, cmd::Close})
            QVERIFY2(!frame.isCommandEnabled(off), qPrintable(QString::number(off)));
        for (int on : {cmd::Print, cmd::PrintSetup, cmd::PrintLayout, cmd::AdvancedPrintSettings})
            QVERIFY2(frame.isCommandEnabled(on), qPrintable(QString::number(on)));

        // routeCommand blocks while the layout dialog is open, so the answer has to be queued
        // beforehand; the timer then fires inside the dialog's own event loop. A failed QVERIFY in
        // here leaves just this lambda, not the test.
        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            // The widgets are found by object name. The number typed into "1009" is the one that
            // arrives in giPrint6, as the check after the dialog shows.
            dialog->findChild<QLineEdit*>(u"1009"_s)->setText(u"1"_s);
            dialog->findChild<QPushButton*>(u"IDOK"_s)->click();
        });
        frame.routeCommand(cmd::PrintLayout);
        QCOMPARE(doc.settings().get(IntSetting::giPrint6), 1);
        QVERIFY(doc.IsModified());
        QCOMPARE(printing.preview()->pageCount(), 12);
        QVERIFY(f.services.texts().isEmpty());

        printing.closePreview();
        QVERIFY(frame.isCommandEnabled(cmd::Save));
    }

    // "lumarex --print SET.lmx", the desktop's print verb of a set file: the set is opened
    // without a window, printed on the printer with command 57608 and closed again.
    void printFromTheDesktop_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("printer");
        QTest::addColumn<QString>("file"); // "set", "missing" or "" (none given)
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("message");
        QTest::newRow("printed") << 45 << true << "set" << 0 << 3 << QString();
        QTest::newRow("no printer")
            << 45 << false << "set" << 1 << -1 << u"Принтер не установлен."_s;
        QTest::newRow("empty set")
            << 0 << true << "set" << 1 << -1 << u"Нет объектов для вывода на печать!"_s;
        QTest::newRow("missing set")
            << 0 << true << "missing" << 1 << -1 << u"Cannot find this file."_s;
        QTest::newRow("no set named") << 0 << true << "" << 2 << -1 << QString();
    }
    void printFromTheDesktop()
    {
        QFETCH(int, records);
        QFETCH(bool, printer);
        QFETCH(QString, file);
        QFETCH(int, exitCode);
        QFETCH(int, pages);
        QFETCH(QString, message);
        AppFixture f;
        const QString pdf = f.path(u"printed.pdf"_s);
        f.preparePrinter = pdfPrinter(printer ? pdf : QString());
        QStringList arguments{u"--print"_s};
        if (file == u"set")
            arguments.append(writeSet(f.path(u"catalogue.lmx"_s), records));
        else if (file == u"missing")
            arguments.append(f.path(u"missing.lmx"_s));
        QVERIFY(!f.start(arguments));
        QCOMPARE(f.app->exitCode(), exitCode);
        QCOMPARE(pdfPages(pdf), pages);
        if (pages > 0) {
            QCOMPARE(pdfInfo(pdf, "Title"), "catalogue.lmx");
            QCOMPARE(pdfInfo(pdf, "Creator"), "Lumarex");
        }
        if (message.isEmpty())
            QVERIFY2(f.services.texts().isEmpty(), qPrintable(f.services.texts().join(u'|')));
        else
            QVERIFY2(f.services.texts().size() == 1 && f.services.texts()[0].contains(message),
                     qPrintable(f.services.texts().join(u'|')));
        // Nothing was shown, and the set is closed again.
        if (f.app->mainFrame())
            QVERIFY(!f.app->mainFrame()->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QTRY_VERIFY(f.app->documents().isEmpty());
    }

    // While the preview is shown only its commands are on, and only they run; each of them
    // that is on was on before the preview too.
    void onlyPreviewCommandsDuringThePreview()
    {
        AppFixture f;
        const QString pdf = f.path(u"direct.pdf"_s);
        f.preparePrinter = pdfPrinter(pdf);
        QVERIFY(f.start());
        CMainFrame& frame = f.frame();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CLumarexDoc& doc = frame.activeChildFrame()->document();
        fill(doc, 45);
        // Gives Undo something to take back, so that it is a meaningful candidate when it is
        // routed during the preview.
        doc.RecordUndoPoint(u"правку"_s);
        QHash<int, bool> before;
        for (const CommandInfo& info : commands::all())
            before.insert(info.id, frame.isCommandEnabled(info.id));
        QVERIFY(before.value(cmd::PrintDirect));
        frame.routeCommand(cmd::PrintPreview);
        QVERIFY(frame.printing().isPreviewShown());
        int on = 0;
        for (const CommandInfo& info : commands::all()) {
            const int id = info.id;
            // The preview narrows the set of enabled commands and never widens it: a command that
            // was off before stays off even when availableDuringPreview allows it.
            const bool wanted = before.value(id) && PrintController::availableDuringPreview(id);
            QVERIFY2(frame.isCommandEnabled(id) == wanted, qPrintable(QString::number(id)));
            // The frame's answer and the state of the visible action are checked separately, as
            // they could drift apart.
            QVERIFY2(frame.action(id)->isEnabled() == wanted, qPrintable(QString::number(id)));
            on += wanted;
        }
        // Guards against an empty success: if everything were off, the loop above could still pass
        // for a wrong reason. Four is the number of commands routedCommands expects to be on.
        QVERIFY(on >= 4);
        // Routed anyway (a key, a stale button): nothing happens.
        f.services.answers = {Answer::Yes, Answer::Yes, Answer::Yes};
        // The Yes answers are ready for any question, so a command that slipped through would
        // really take effect. The checks below would then see lost records, another document
        // count, a PDF file or a message.
        for (int id : {cmd::DeleteAll, cmd::Undo, cmd::Close, cmd::PrintDirect, cmd::New})
            frame.routeCommand(id);
        QCOMPARE(doc.finalSet().recordCount(), qsizetype(45));
        QCOMPARE(f.app->documents().size(), 1);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(frame.printing().isPreviewShown());
        QVERIFY(f.services.texts().isEmpty());

        // A set file dropped on the window (or handed over) is shown: the preview goes.
        const QString other = writeSet(f.path(u"other.lmx"_s), 2);
        QVERIFY(frame.openDroppedFiles({QUrl::fromLocalFile(other)}));
        // The document count and the active window are checked after polling, since opening may
        // complete in later events. The new set is the last in the list.
        QTRY_COMPARE(f.app->documents().size(), 2);
        QVERIFY(!frame.printing().isPreviewShown());
        QCOMPARE(frame.centralWidget(), frame.mdiArea());
        QCOMPARE(&frame.activeChildFrame()->document(), f.app->documents().last());
    }

    // The print setup's choice holds for the rest of the run: the preview's paper and the
    // direct print use it; a cancelled setup changes nothing.
    void printSetupIsKeptForTheRun()
    {
        AppFixture f;
        // The run starts with no output file, so the name found later can have come from the setup
        // dialog alone.
        f.preparePrinter = pdfPrinter(QString());
        QVERIFY(f.start());
        CMainFrame& frame = f.frame();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CLumarexDoc& doc = frame.activeChildFrame()->document();
        fill(doc, 45);
        PrintController& printing = frame.printing();
        // With no printers to offer, the dialog does not depend on the machine the test runs on.
        printing.availablePrinters = [] { return QList<PrintSetupPrinter>(); };
        const QString pdf = f.path(u"setup.pdf"_s);
        // Queues one answer for the next setup dialog and must be called right before the command
        // that opens it. The action is copied into the timer, since the parameter is gone when the
        // timer fires.
        const auto answerSetup = [](const std::function<void(QDialog&)>& act) {
            QTimer::singleShot(0, [act] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                QCOMPARE(dialog->windowTitle(), u"Настройка печати"_s);
                act(*dialog);
            });
        };
        answerSetup([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(u"file"_s)->setText(pdf);
            dialog.findChild<QRadioButton*>(u"landscape"_s)->setChecked(true);
            dialog.findChild<QPushButton*>(u"IDOK"_s)->click();
        });
        frame.routeCommand(cmd::PrintSetup);
        QCOMPARE(printing.printer().outputFileName(), pdf);
        QCOMPARE(printing.printer().pageLayout().orientation(), QPageLayout::Landscape);

        frame.routeCommand(cmd::PrintPreview);
        QVERIFY(printing.isPreviewShown());
        QVERIFY(printing.preview()->sheet().landscape());
        printing.closePreview();

        // Cancelled: the file and the orientation stay.
        answerSetup([](QDialog& dialog) {
            // The second dialog opens with the choices of the first: output to a file, landscape.
            QCOMPARE(dialog.findChild<QComboBox*>(u"printer"_s)->currentText(),
                     CPrintSetup::fileEntryText());
            QVERIFY(dialog.findChild<QRadioButton*>(u"landscape"_s)->isChecked());
            // Changing the orientation before rejecting is what makes the cancel worth testing;
            // without it the old value would remain anyway.
            dialog.findChild<QRadioButton*>(u"portrait"_s)->setChecked(true);
            dialog.reject();
        });
        frame.routeCommand(cmd::PrintSetup);
        QCOMPARE(printing.printer().pageLayout().orientation(), QPageLayout::Landscape);

        // The set window is still the active one behind the closed dialog.
        QVERIFY(frame.isCommandEnabled(cmd::PrintDirect));
        // routeCommand ignores a disabled command silently, so the check before it makes a lost
        // active window show up there and not as a missing PDF.
        frame.routeCommand(cmd::PrintDirect);
        QCOMPARE(pdfPages(pdf), 3);
        QVERIFY(pdfIsLandscape(pdf));
        QVERIFY(f.services.texts().isEmpty());
    }

    void printWithTheDialogAndDirectly()
    {
        AppFixture f;
        QVERIFY(f.start());
        f.frame().show();
        CLumarexDoc& doc = f.frame().activeChildFrame()->document();
        fill(doc, 45);
        PrintController& printing = f.frame().printing();
        const QString pdf = f.path(u"sheets.pdf"_s);
        int offered = 0;
        // "Print to File", pages 2 to 3 of 3.
        printing.runPrintDialog = [&](QPrinter& printer, int pageCount, QWidget*) {
            offered = pageCount;
            printer.setOutputFileName(pdf);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            return true;
        };
        printing.OnFilePrint(doc, true);
        QCOMPARE(offered, 3);
        QCOMPARE(pdfPages(pdf), 2);
        QCOMPARE(pdfInfo(pdf, "Title"), u"Без имени"_s.toUtf8());

        // Printing directly uses the printer as it was left, whole: no dialog.
        QFile::remove(pdf);
        printing.runPrintDialog = [](QPrinter&, int, QWidget*) { return false; };
        printing.printer().setPrintRange(QPrinter::AllPages);
        printing.OnFilePrint(doc, false);
        QCOMPARE(pdfPages(pdf), 3);

        // A cancelled dialog prints nothing.
        QFile::remove(pdf);
        printing.OnFilePrint(doc, true);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(f.services.texts().isEmpty());
    }

    // A range the dialog gave past the sheets that exist prints those that do, no more.
    void aRangePastTheLastSheetPrintsTheSheetsThatExist()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = f.frame().activeChildFrame()->document();
        fill(doc, 45); // 3 sheets
        PrintController& printing = f.frame().printing();
        const QString pdf = f.path(u"sheets.pdf"_s);
        printing.runPrintDialog = [&](QPrinter& printer, int, QWidget*) {
            printer.setOutputFileName(pdf);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 99);
            return true;
        };
        QVERIFY(printing.OnFilePrint(doc, true));
        QCOMPARE(pdfPages(pdf), 2);
        QVERIFY(f.services.texts().isEmpty());
    }

    // The sheets are drawn behind a progress dialog that counts them; Cancel stops the run,
    // and the file printed into keeps its old contents, with nothing left beside it.
    void cancelledPrintKeepsTheOldFile()
    {
        AppFixture f;
        const QString pdf = f.path(u"sheets.pdf"_s);
        f.preparePrinter = pdfPrinter(pdf);
        QVERIFY(f.start());
        f.frame().show();
        CLumarexDoc& doc = f.frame().activeChildFrame()->document();
        fill(doc, 400);
        doc.settings().set(IntSetting::giPrint5, 1);
        doc.settings().set(IntSetting::giPrint6, 1);
        const QByteArray old = "an older file";
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        QStringList labels;
        QTimer answer;
        answer.setInterval(5);
        connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            labels.append(dialog->labelText());
            if (labels.size() == 3)
                dialog->findChild<QPushButton*>()->click();
        });
        answer.start();
        f.frame().routeCommand(cmd::PrintDirect);
        answer.stop();
        QVERIFY(!f.frame().printing().lastPrintSucceeded());
        QVERIFY2(labels.size() >= 3, qPrintable(labels.join(u'|')));
        static const QRegularExpression counted(u"^Печать: лист (\\d+) из 400$"_s);
        for (const QString& label : labels)
            QVERIFY2(counted.match(label).hasMatch(), qPrintable(label));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(f.dir.path()).entryList({u"sheets.pdf*"_s}, QDir::Files),
                 QStringList{u"sheets.pdf"_s});
        QVERIFY(f.services.texts().isEmpty());
    }
};

// Supplies a main function with a QApplication, which the widgets need. The moc file is included
// below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestPrinting)
#include "tst_app_printing.moc"
