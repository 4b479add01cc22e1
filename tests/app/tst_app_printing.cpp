// The print commands in the program: the preview in the main frame's place of the set
// windows, printing with and without the print dialog, the nothing-to-print message.
#include "AppFixture.h"

#include "app/CChildFrame.h"
#include "app/PrintController.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "support/WindowsLeft.h"
#include "views/CSheetPreview.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace lmx;
using lmx::test::AppFixture;

namespace {

void fill(CLumarexDoc& doc, int count)
{
    for (int i = 1; i <= count; ++i) {
        std::array<QString, kFieldCount> f;
        f[0] = QStringLiteral("img%1.jpg").arg(i);
        f[12] = lmx::test::fixturePath(QStringLiteral("images/jpeg_rgb_640x480.jpg"));
        doc.finalSet().appendFields(f);
    }
}

int pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void nothingToPrint()
    {
        AppFixture f;
        QVERIFY(f.start());
        f.frame().show();
        PrintController& printing = f.frame().printing();
        CLumarexDoc& doc = f.frame().activeChildFrame()->document();
        bool dialogShown = false;
        printing.runPrintDialog = [&](QPrinter&, int, QWidget*) { return dialogShown = true; };
        printing.OnFilePrintPreview(doc);
        printing.OnFilePrint(doc, true);
        printing.OnFilePrint(doc, false);
        QCOMPARE(f.services.texts(),
                 QStringList(3, QStringLiteral("Нет объектов для вывода на печать!")));
        QVERIFY(!printing.isPreviewShown());
        QVERIFY(!dialogShown);
    }

    void previewTakesTheFrameAndGivesItBack()
    {
        AppFixture f;
        QVERIFY(f.start());
        CMainFrame& frame = f.frame();
        frame.resize(1000, 800);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CChildFrame* child = frame.activeChildFrame();
        child->showMaximized();
        CLumarexDoc& doc = child->document();
        fill(doc, 45);
        frame.setSetStatusText(QStringLiteral("set text"));
        PrintController& printing = frame.printing();

        printing.OnFilePrintPreview(doc);
        QVERIFY(printing.isPreviewShown());
        CSheetPreview* preview = printing.preview();
        QCOMPARE(frame.centralWidget(), preview);
        QVERIFY(frame.toolBar()->isHidden());
        QVERIFY(frame.directoryToolBar()->isHidden());
        QCOMPARE(frame.setStatusText(), QStringLiteral("Страница 1"));
        QCOMPARE(preview->pageCount(), 3);
        QTRY_VERIFY(preview->isPageShown(1));
        preview->action(QStringLiteral("next"))->trigger();
        QCOMPARE(frame.setStatusText(), QStringLiteral("Страница 2"));

        // The layout changed while the preview is open: its pages follow.
        doc.settings().set(IntSetting::giPrint6, 1);
        printing.refreshPreview();
        QCOMPARE(printing.preview()->pageCount(), 12);
        QCOMPARE(printing.preview()->currentPage(), 2);

        QTest::keyClick(frame.focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!printing.isPreviewShown());
        QCOMPARE(frame.centralWidget(), frame.mdiArea());
        QCOMPARE(frame.activeChildFrame(), child);
        QVERIFY(child->isMaximized());
        QVERIFY(!frame.toolBar()->isHidden());
        QVERIFY(!frame.directoryToolBar()->isHidden());
        QCOMPARE(frame.setStatusText(), QStringLiteral("set text"));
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
        for (int off : {cmd::Save, cmd::New, cmd::Sort, cmd::PrintPreview, cmd::Close})
            QVERIFY2(!frame.isCommandEnabled(off), qPrintable(QString::number(off)));
        for (int on : {cmd::Print, cmd::PrintSetup, cmd::PrintLayout, cmd::AdvancedPrintSettings})
            QVERIFY2(frame.isCommandEnabled(on), qPrintable(QString::number(on)));

        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("1009"))->setText(QStringLiteral("1"));
            dialog->findChild<QPushButton*>(QStringLiteral("IDOK"))->click();
        });
        frame.routeCommand(cmd::PrintLayout);
        QCOMPARE(doc.settings().get(IntSetting::giPrint6), 1);
        QVERIFY(doc.IsModified());
        QCOMPARE(printing.preview()->pageCount(), 12);
        QVERIFY(f.services.texts().isEmpty());

        printing.closePreview();
        QVERIFY(frame.isCommandEnabled(cmd::Save));
    }

    void printWithTheDialogAndDirectly()
    {
        AppFixture f;
        QVERIFY(f.start());
        f.frame().show();
        CLumarexDoc& doc = f.frame().activeChildFrame()->document();
        fill(doc, 45);
        PrintController& printing = f.frame().printing();
        const QString pdf = f.path(QStringLiteral("sheets.pdf"));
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
};

QTEST_MAIN(TestPrinting)
#include "tst_app_printing.moc"
