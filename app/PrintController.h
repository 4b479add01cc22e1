#pragma once

#include <QObject>
#include <QPointer>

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

    // Command 57606: page size, orientation and printer.
    void OnFilePrintSetup();
    // Commands 57607 (with the print dialog: range, copies, print to a file) and 57608.
    void OnFilePrint(CLumarexDoc& doc, bool withDialog = true);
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

    // Tests replace the modal dialogs of the toolkit; each returns true on OK.
    std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)> runPrintDialog;
    std::function<bool(QPrinter& printer, QWidget* parent)> runPageSetupDialog;

private:
    std::shared_ptr<const ContactSheet> sheetFor(const CLumarexDoc& doc);
    bool printSheet(const ContactSheet& sheet, CLumarexDoc& doc);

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
