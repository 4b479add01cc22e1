#pragma once

#include <QObject>
#include <QPointer>

#include "dialogs/CPrintSetup.h"
#include "views/CSheetPreview.h"

#include <functional>
#include <memory>

class QMainWindow;
class QMdiSubWindow;
class QPrinter;
class QWidget;

namespace lmx {

class CLumarexDoc;
class CMainFrame;
class ContactSheet;

// Printing of the final set: the printer of the program's run (its setup kept until exit),
// the print dialog, printing straight to the printer, and the print preview that takes the
// main frame's place of the set windows until it is closed.
class PrintController : public QObject
{
    Q_OBJECT
public:
    explicit PrintController(CMainFrame& frame);
    ~PrintController() override;

    QPrinter& printer();

    // Command 57606: printer (or a PDF file), paper size and orientation, kept for the run.
    void OnFilePrintSetup();
    // Commands 57607 (with the print dialog: range, copies, print to a file) and 57608 (the
    // printer as the setup left it, the system's default at first). True when printed.
    bool OnFilePrint(CLumarexDoc& doc, bool withDialog = true);
    bool lastPrintSucceeded() const { return m_lastPrinted; }
    void setLastPrintSucceeded(bool printed) { m_lastPrinted = printed; }
    // Command 57609.
    void OnFilePrintPreview(CLumarexDoc& doc);

    bool isPreviewShown() const { return m_preview != nullptr; }
    CSheetPreview* preview() const { return m_preview; }
    CLumarexDoc* previewedDocument() const { return m_previewDoc; }
    void closePreview();
    // After a command ran while the preview is shown: the pages follow a changed set.
    void refreshPreview();
    // The commands that stay available while the preview is shown.
    static bool availableDuringPreview(int command);

    // The printers of the print system, the default marked.
    static QList<PrintSetupPrinter> systemPrinters();
    static PrintSetupChoice choiceOf(const QPrinter& printer);
    static void applyChoice(QPrinter& printer, const PrintSetupChoice& choice);

    // Tests replace the modal dialogs and the print system; each dialog returns true on OK.
    std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)> runPrintDialog;
    std::function<bool(QPrinter& printer, QWidget* parent)> runPrintSetupDialog;
    std::function<QList<PrintSetupPrinter>()> availablePrinters = &PrintController::systemPrinters;
    // Runs once on the printer when it is made; null leaves the system's default printer.
    std::function<void(QPrinter& printer)> preparePrinter;

private:
    std::shared_ptr<const ContactSheet> sheetFor(const CLumarexDoc& doc);
    bool printSheet(const ContactSheet& sheet, CLumarexDoc& doc);
    bool runPrintJob(const ContactSheet& sheet, const QList<int>& pages, CLumarexDoc& doc);
    bool m_lastPrinted = false;

    CMainFrame& m_frame;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<CSheetPreview> m_preview;
    CLumarexDoc* m_previewDoc = nullptr;
    QWidget* m_savedCentral = nullptr;
    QPointer<QMdiSubWindow> m_savedActive;
    bool m_toolBarWasVisible = true;
    bool m_directoryBarWasVisible = true;
    QString m_savedStatus;
};

} // namespace lmx
