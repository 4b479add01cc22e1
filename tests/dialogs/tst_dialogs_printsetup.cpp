// The print setup dialog on real widgets: the printer choice with its default, the paper of
// each printer, the orientation, and the PDF file when there is no printer.
#include "dialogs/CPrintSetup.h"
#include "support/WindowsLeft.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

template <class T> T* control(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("control %s missing", name);
    return widget;
}

PrintSetupPrinter printer(const QString& name, bool isDefault, QList<QPageSize::PageSizeId> sizes,
                          QPageSize::PageSizeId defaultSize)
{
    PrintSetupPrinter p;
    p.name = name;
    p.description = name + u" laser"_s;
    p.location = u"room "_s + name;
    p.isDefault = isDefault;
    for (QPageSize::PageSizeId id : sizes)
        p.pageSizes.append(QPageSize(id));
    p.defaultPageSize = QPageSize(defaultSize);
    return p;
}

// Two printers, the second the system's default.
QList<PrintSetupPrinter> office()
{
    return {printer(u"Office"_s, false, {QPageSize::A4, QPageSize::Letter}, QPageSize::A4),
            printer(u"Lab"_s, true, {QPageSize::A4, QPageSize::A3}, QPageSize::A3)};
}

} // namespace

class TestPrintSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }

    void defaultPrinterIsPreselected()
    {
        CPrintSetup dialog(office(), PrintSetupChoice{});
        QComboBox* printers = control<QComboBox>(dialog, "printer");
        QCOMPARE(printers->count(), 3);
        QCOMPARE(printers->itemText(2), CPrintSetup::fileEntryText());
        QCOMPARE(printers->currentText(), u"Lab"_s);
        QCOMPARE(control<QLabel>(dialog, "description")->text(), u"Lab laser"_s);
        QCOMPARE(control<QLabel>(dialog, "location")->text(), u"room Lab"_s);
        QVERIFY(!control<QLineEdit>(dialog, "file")->isEnabled());
        QVERIFY(!control<QPushButton>(dialog, "browse")->isEnabled());
        // The paper of the run (A4) is one the printer has.
        QCOMPARE(control<QComboBox>(dialog, "paper")->count(), 2);
        QVERIFY(dialog.choice().pageSize.isEquivalentTo(QPageSize(QPageSize::A4)));
        QVERIFY(control<QRadioButton>(dialog, "portrait")->isChecked());
        QCOMPARE(dialog.choice().printerName, u"Lab"_s);
        QVERIFY(dialog.choice().outputFile.isEmpty());
    }

    // The choice kept from earlier in the run comes back as it was.
    void currentChoiceIsShown()
    {
        PrintSetupChoice current;
        current.printerName = u"Office"_s;
        current.pageSize = QPageSize(QPageSize::Letter);
        current.orientation = QPageLayout::Landscape;
        CPrintSetup dialog(office(), current);
        QCOMPARE(control<QComboBox>(dialog, "printer")->currentText(), u"Office"_s);
        QVERIFY(control<QRadioButton>(dialog, "landscape")->isChecked());
        QCOMPARE(dialog.choice(), current);

        // A printer that has gone since: the default one.
        current.printerName = u"Gone"_s;
        CPrintSetup again(office(), current);
        QCOMPARE(again.choice().printerName, u"Lab"_s);
    }

    // Another printer keeps the paper when it has it, else offers its own default.
    void paperFollowsThePrinter()
    {
        PrintSetupChoice current;
        current.printerName = u"Lab"_s;
        current.pageSize = QPageSize(QPageSize::A3);
        CPrintSetup dialog(office(), current);
        QComboBox* printers = control<QComboBox>(dialog, "printer");
        QComboBox* paper = control<QComboBox>(dialog, "paper");
        QVERIFY(dialog.choice().pageSize.isEquivalentTo(QPageSize(QPageSize::A3)));
        printers->setCurrentIndex(0); // Office has no A3
        QVERIFY(dialog.choice().pageSize.isEquivalentTo(QPageSize(QPageSize::A4)));
        paper->setCurrentIndex(1);
        QVERIFY(dialog.choice().pageSize.isEquivalentTo(QPageSize(QPageSize::Letter)));
        printers->setCurrentIndex(2); // the PDF file has Letter too
        QVERIFY(dialog.choice().pageSize.isEquivalentTo(QPageSize(QPageSize::Letter)));
        QVERIFY(control<QLineEdit>(dialog, "file")->isEnabled());
        QVERIFY(dialog.choice().printerName.isEmpty());
    }

    // Without any printer only the file is offered; a typed name becomes an absolute PDF path.
    void noPrinterMeansAFile()
    {
        QTemporaryDir dir;
        CPrintSetup dialog({}, PrintSetupChoice{});
        QComboBox* printers = control<QComboBox>(dialog, "printer");
        QCOMPARE(printers->count(), 1);
        QCOMPARE(printers->currentText(), CPrintSetup::fileEntryText());
        QLineEdit* file = control<QLineEdit>(dialog, "file");
        QVERIFY(file->isEnabled());
        QVERIFY2(file->text().endsWith(u".pdf"_s), "a file is proposed");
        QVERIFY(QDir::isAbsolutePath(file->text()));
        QVERIFY(dialog.choice().pageSize.isEquivalentTo(QPageSize(QPageSize::A4)));

        file->setText(dir.filePath(u"sheets"_s));
        control<QRadioButton>(dialog, "landscape")->setChecked(true);
        const PrintSetupChoice c = dialog.choice();
        QCOMPARE(c.outputFile, dir.filePath(u"sheets.pdf"_s));
        QCOMPARE(c.orientation, QPageLayout::Landscape);
        QVERIFY(c.printerName.isEmpty());

        // The file of the run is kept and shown again.
        PrintSetupChoice kept = c;
        CPrintSetup again(office(), kept);
        QCOMPARE(control<QComboBox>(again, "printer")->currentText(), CPrintSetup::fileEntryText());
        QCOMPARE(again.choice(), kept);
    }

    void emptyFileNameKeepsTheDialogOpen()
    {
        CPrintSetup dialog({}, PrintSetupChoice{});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit* file = control<QLineEdit>(dialog, "file");
        file->setText(u"  "_s);
        QString notice;
        QTimer::singleShot(0, [&notice] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                notice = box->text();
                box->accept();
            }
        });
        control<QPushButton>(dialog, "IDOK")->click();
        QCOMPARE(notice, u"Укажите имя файла PDF."_s);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.focusWidget(), file);

        file->setText(u"/tmp/x.pdf"_s);
        control<QPushButton>(dialog, "IDOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestPrintSetup)
#include "tst_dialogs_printsetup.moc"
