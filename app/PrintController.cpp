#include "app/PrintController.h"

#include "app/CChildFrame.h"
#include "app/CLumarexApp.h"
#include "app/CMainFrame.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "imaging/ThumbnailCache.h"
#include "platform/UserInterface.h"
#include "printing/ContactSheet.h"
#include "printing/SheetPdfFile.h"
#include "printing/SheetPrintRun.h"
#include "printing/SheetPrinting.h"
#include "setops/ProgressRequest.h"
#include "views/CSetView.h"
#include "views/CSheetPreview.h"

#include <QMdiArea>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

namespace lmx {

PrintController::PrintController(CMainFrame& frame) : QObject(&frame), m_frame(frame)
{
    // The dialogs are run through replaceable function members. They are called without a test for
    // emptiness, so a replacement must be callable; preparePrinter, by contrast, may stay unset.
    runPrintDialog = [](QPrinter& printer, int pageCount, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, pageCount);
        dialog.setFromTo(1, pageCount);
        // setOptions() replaces the whole set of options, so printing a selection or the current
        // page is not offered.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                          QAbstractPrintDialog::PrintCollateCopies |
                          QAbstractPrintDialog::PrintShowPageSize);
        return dialog.exec() == QDialog::Accepted;
    };
    // A cancelled dialog leaves the printer untouched, because the choice is applied only after
    // acceptance.
    runPrintSetupDialog = [this](QPrinter& printer, QWidget* parent) {
        CPrintSetup dialog(availablePrinters(), choiceOf(printer), parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        applyChoice(printer, dialog.choice());
        return true;
    };
}

PrintController::~PrintController() = default;

QPrinter& PrintController::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Without any printer QPrinter writes a PDF, which then needs a file.
        const QPrinterInfo system = QPrinterInfo::defaultPrinter();
        if (!system.isNull())
            m_printer->setPrinterName(system.printerName());
        // The sheet is placed from the paper's corner (sheetOriginOnPage).
        m_printer->setFullPage(true);
        m_printer->setPageSize(QPageSize(QPageSize::A4));
        m_printer->setCreator(QStringLiteral("Lumarex"));
        // Runs last, so the hook can override the defaults set above, and only once, when the
        // printer is created.
        if (preparePrinter)
            preparePrinter(*m_printer);
    }
    return *m_printer;
}

// A list of what is allowed: a new command counts as unavailable during the preview until it is
// added here.
bool PrintController::availableDuringPreview(int command)
{
    switch (command) {
    case cmd::Print:
    case cmd::PrintSetup:
    case cmd::PrintLayout:
    case cmd::AdvancedPrintSettings:
    case cmd::Exit:
    case cmd::About:
    case cmd::Help:
    case cmd::HelpIndex:
    case cmd::ContextHelp:
    case cmd::ViewStatusBar:
        return true;
    default:
        return false;
    }
}

// The orientation is read when the sheet is made. A sheet does not follow later changes to the
// printer, so callers build a new one.
std::shared_ptr<const ContactSheet> PrintController::sheetFor(const CLumarexDoc& doc)
{
    const bool landscape = printer().pageLayout().orientation() == QPageLayout::Landscape;
    // The shown records: under a filter the final set holds just those.
    return std::make_shared<const ContactSheet>(doc.settings(), doc.finalSet(), landscape,
                                                doc.pathName());
}

QList<PrintSetupPrinter> PrintController::systemPrinters()
{
    QList<PrintSetupPrinter> printers;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        PrintSetupPrinter p;
        p.name = info.printerName();
        // The make and model stand in when a printer has no description.
        p.description = info.description().isEmpty() ? info.makeAndModel() : info.description();
        p.location = info.location();
        p.isDefault = info.isDefault() || p.name == defaultName;
        p.pageSizes = info.supportedPageSizes();
        p.defaultPageSize = info.defaultPageSize();
        printers.append(p);
    }
    return printers;
}

// Fills either the printer name or the output file, never both. applyChoice() relies on this and
// takes an empty printer name to mean output to a file.
PrintSetupChoice PrintController::choiceOf(const QPrinter& printer)
{
    PrintSetupChoice c;
    if (printer.outputFormat() == QPrinter::NativeFormat)
        c.printerName = printer.printerName();
    else
        c.outputFile = printer.outputFileName();
    c.pageSize = printer.pageLayout().pageSize();
    c.orientation = printer.pageLayout().orientation();
    return c;
}

void PrintController::applyChoice(QPrinter& printer, const PrintSetupChoice& choice)
{
    if (choice.printerName.isEmpty()) {
        printer.setPrinterName(QString());
        // Set explicitly so that the output is PDF even when the file name lacks the .pdf suffix.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.outputFile);
    } else {
        // Clearing the file name turns printing to a file off; an old name left here would keep
        // the output away from the printer.
        printer.setOutputFileName(QString());
        printer.setPrinterName(choice.printerName);
    }
    // Page size and orientation come after the switch of output, so they apply to the printer or
    // file just chosen.
    printer.setPageSize(choice.pageSize);
    printer.setPageOrientation(choice.orientation);
}

void PrintController::OnFilePrintSetup()
{
    runPrintSetupDialog(printer(), &m_frame);
    // The dialog's result is not needed: refreshPreview() compares the sheets and does nothing if
    // they are equal.
    refreshPreview();
}

bool PrintController::OnFilePrint(CLumarexDoc& doc, bool withDialog)
{
    // Cleared first, so the early returns for an empty sheet or a cancelled dialog also count as
    // not printed.
    m_lastPrinted = false;
    if (isPreviewShown())
        closePreview();
    const std::shared_ptr<const ContactSheet> sheet = sheetFor(doc);
    if (!sheet->hasSomethingToPrint()) {
        doc.ui().notify(ContactSheet::nothingToPrintMessage(), MessageIcon::Warning);
        return false;
    }
    QPrinter& p = printer();
    if (withDialog) {
        // The range of an earlier run is dropped before the dialog opens. The first sheet serves
        // for the empty check and the page count offered there.
        p.setFromTo(0, 0);
        p.setPrintRange(QPrinter::AllPages);
        if (!runPrintDialog(p, sheet->pageCount(), &m_frame))
            return false;
        // The orientation may have been changed in the dialog.
        const std::shared_ptr<const ContactSheet> chosen = sheetFor(doc);
        m_lastPrinted = printSheet(*chosen, doc);
        return m_lastPrinted;
    }
    // A page range belongs to one run of the print dialog, not to the printer.
    p.setPrintRange(QPrinter::AllPages);
    p.setFromTo(0, 0);
    m_lastPrinted = printSheet(*sheet, doc);
    return m_lastPrinted;
}

bool PrintController::printSheet(const ContactSheet& sheet, CLumarexDoc& doc)
{
    QPrinter& p = printer();
    if (p.outputFormat() == QPrinter::PdfFormat && p.outputFileName().isEmpty()) {
        doc.ui().notify(QStringLiteral("Принтер не установлен. Чтобы записать листы в файл PDF, "
                                       "выберите «Печать в файл» в диалоге печати или в "
                                       "настройке печати."),
                        MessageIcon::Warning);
        return false;
    }
    QList<int> pages = p.printRange() == QPrinter::PageRange
                           ? sheetPageRange(sheet.pageCount(), p.fromPage(), p.toPage())
                           : sheetPageRange(sheet.pageCount());
    // Copies the printer cannot make itself are printed here, collated or not.
    const int copies = p.supportsMultipleCopies() ? 1 : std::max(1, p.copyCount());
    if (copies > 1) {
        QList<int> all;
        if (p.collateCopies()) {
            for (int c = 0; c < copies; ++c)
                all.append(pages);
        } else {
            for (int page : pages)
                for (int c = 0; c < copies; ++c)
                    all.append(page);
        }
        pages = std::move(all);
    }
    if (pages.isEmpty()) {
        doc.ui().notify(QStringLiteral("Failed to start printing."), MessageIcon::Error);
        return false;
    }
    return runPrintJob(sheet, pages, doc);
}

// The sheets are drawn on a worker thread behind a progress dialog; a file is written under
// a temporary name and replaces the old one only when every sheet is in.
bool PrintController::runPrintJob(const ContactSheet& sheet, const QList<int>& pages,
                                  CLumarexDoc& doc)
{
    QPrinter& p = printer();
    std::unique_ptr<SheetPdfFile> pdf;
    QPagedPaintDevice* device = &p;
    if (p.outputFormat() == QPrinter::PdfFormat) {
        SheetPdfFile::Options options;
        options.pageSize = p.pageLayout().pageSize();
        options.orientation = p.pageLayout().orientation();
        options.resolution = p.resolution();
        options.title = sheet.documentTitle();
        options.creator = p.creator();
        pdf = std::make_unique<SheetPdfFile>(p.outputFileName(), options);
        if (!pdf->open()) {
            doc.ui().notify(pdf->errorString(), MessageIcon::Error);
            return false;
        }
        device = &pdf->writer();
    } else {
        p.setDocName(sheet.documentTitle());
    }

    SheetPrintRun run(*device, sheet, pages);
    bool failed = false;
    bool completed = false;
    bool aborted = true;
    ProgressRequest progress;
    progress.title = QStringLiteral("Печать");
    progress.label = QStringLiteral("Печать листов");
    progress.stepLabel = QStringLiteral("Печать: лист %1 из %2");
    progress.total = pages.size();
    progress.step = [&](qsizetype i) { failed = !run.printPage(i) || failed; };
    progress.finish = [&](bool cancelled) {
        if (failed || (!cancelled && run.pagesPrinted() == run.pageCount())) {
            failed = !run.finish() || failed;
            failed = failed || (pdf && !pdf->commit());
            completed = true;
            return;
        }
        // Cancelled: a file keeps its old contents; a printer drops the job where it can.
        aborted = pdf || !run.isStarted() || p.abort();
        run.finish();
        if (pdf)
            pdf->cancel();
    };
    {
        // The sheets' pictures take the cores that thumbnails made ahead would.
        ThumbnailCache& thumbnails = m_frame.app().thumbnailCache();
        thumbnails.holdAhead();
        doc.ui().runDialog(progress);
        thumbnails.releaseAhead();
    }

    if (!completed) {
        if (!aborted)
            doc.ui().notify(QStringLiteral("Печать прервана. Листы, уже переданные принтеру (%1 "
                                           "из %2), будут напечатаны.")
                                .arg(run.pagesPrinted())
                                .arg(run.pageCount()),
                            MessageIcon::Information);
        return false;
    }
    if (failed) {
        const QString reason = pdf ? pdf->errorString() : QString();
        doc.ui().notify(reason.isEmpty()
                            ? QStringLiteral("Не удалось напечатать листы.")
                            : QStringLiteral("Не удалось напечатать листы.\n") + reason,
                        MessageIcon::Error);
        return false;
    }
    return true;
}

void PrintController::OnFilePrintPreview(CLumarexDoc& doc)
{
    if (isPreviewShown())
        return;
    const std::shared_ptr<const ContactSheet> sheet = sheetFor(doc);
    if (!sheet->hasSomethingToPrint()) {
        doc.ui().notify(ContactSheet::nothingToPrintMessage(), MessageIcon::Warning);
        return;
    }
    m_previewDoc = &doc;
    m_toolBarWasVisible = !m_frame.toolBar()->isHidden();
    m_directoryBarWasVisible = !m_frame.directoryToolBar()->isHidden();
    m_savedStatus = m_frame.setStatusText();
    m_savedActive = m_frame.activeChildFrame();
    // The set windows step aside, untouched, and come back when the preview closes.
    m_savedCentral = m_frame.takeCentralWidget();
    m_savedCentral->hide();
    m_savedCentral->setParent(&m_frame);
    m_frame.toolBar()->hide();
    m_frame.directoryToolBar()->hide();
    auto* preview = new CSheetPreview(sheet, printer().pageLayout(), &m_frame);
    m_preview = preview;
    connect(preview, &CSheetPreview::closeRequested, this, &PrintController::closePreview,
            Qt::QueuedConnection);
    connect(
        preview, &CSheetPreview::printRequested, this,
        [this] {
            CLumarexDoc* previewed = m_previewDoc;
            closePreview();
            if (previewed)
                OnFilePrint(*previewed, true);
        },
        Qt::QueuedConnection);
    connect(preview, &CSheetPreview::statusTextChanged, &m_frame, &CMainFrame::setSetStatusText);
    m_frame.setCentralWidget(preview);
    // Its pages are what the screen shows now; the panes the work ahead serves are hidden.
    m_frame.app().thumbnailCache().holdAhead();
    m_frame.setSetStatusText(preview->statusText());
    preview->setFocus();
    m_frame.updateCommandStates();
}

void PrintController::closePreview()
{
    if (!m_preview)
        return;
    QWidget* preview = m_frame.takeCentralWidget();
    if (preview)
        preview->deleteLater();
    m_preview = nullptr;
    m_previewDoc = nullptr;
    m_frame.app().thumbnailCache().releaseAhead();
    m_frame.setCentralWidget(m_savedCentral);
    m_savedCentral->show();
    m_savedCentral = nullptr;
    if (m_savedActive)
        m_frame.mdiArea()->setActiveSubWindow(m_savedActive);
    m_frame.toolBar()->setVisible(m_toolBarWasVisible);
    m_frame.directoryToolBar()->setVisible(m_directoryBarWasVisible);
    m_frame.setSetStatusText(m_savedStatus);
    if (CChildFrame* child = m_frame.activeChildFrame())
        if (CSetView* view = child->activeView())
            view->setFocus();
    m_frame.updateCommandStates();
}

// Called after the print setup. The sheet is replaced only if the settings, orientation or records
// differ from those shown.
void PrintController::refreshPreview()
{
    if (!m_preview || !m_previewDoc)
        return;
    const std::shared_ptr<const ContactSheet> now = sheetFor(*m_previewDoc);
    const ContactSheet& shown = m_preview->sheet();
    if (now->settings() == shown.settings() && now->landscape() == shown.landscape() &&
        now->recordCount() == shown.recordCount() && now->records() == shown.records())
        return;
    m_preview->setSheet(now);
}

} // namespace lmx
