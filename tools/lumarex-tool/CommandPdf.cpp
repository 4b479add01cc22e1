// pdf SET.lmx OUT.pdf [--landscape]: the set's contact sheets on A4, through QPdfWriter.
#include "ToolCommand.h"
#include "ToolProgram.h"

#include "printing/ContactSheet.h"
#include "printing/SheetPdfFile.h"
#include "printing/SheetPrintRun.h"
#include "printing/SheetPrinting.h"

namespace lmx::tool {
namespace {

int runPdf(const QStringList& args);

const ToolCommand kPdf{"pdf", "SET.lmx OUT.pdf [--landscape]",
                       "write the set's printed sheets on A4 pages into a PDF file", runPdf};
const Registration registerPdf(kPdf);

int runPdf(const QStringList& args)
{
    QStringList files;
    bool landscape = false;
    for (const QString& a : args) {
        if (a == u"--landscape")
            landscape = true;
        else if (a.startsWith(u"--"))
            return usageError(kPdf);
        else
            files.append(a);
    }
    if (files.size() != 2)
        return usageError(kPdf);
    ToolProgram program;
    auto doc = program.openDocument(files[0]);
    if (!doc)
        return kExitFailure;
    const ContactSheet sheet(doc->settings(), doc->finalSet(), landscape, doc->pathName());
    if (!sheet.hasSomethingToPrint())
        return failure(ContactSheet::nothingToPrintMessage());

    // Written whole or not at all: a failed run leaves no half PDF and no older file damaged.
    SheetPdfFile::Options options;
    options.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    options.title = sheet.documentTitle();
    SheetPdfFile pdf(files[1], options);
    if (!pdf.open())
        return failure(pdf.errorString());
    SheetPrintRun run(pdf.writer(), sheet, sheetPageRange(sheet.pageCount()));
    bool printed = true;
    for (qsizetype i = 0; i < run.pageCount() && printed; ++i)
        printed = run.printPage(i);
    if (!run.finish() || !printed)
        return failure(QStringLiteral("%1: cannot write the PDF").arg(files[1]));
    if (!pdf.commit())
        return failure(pdf.errorString());
    return kExitOk;
}

} // namespace
} // namespace lmx::tool
