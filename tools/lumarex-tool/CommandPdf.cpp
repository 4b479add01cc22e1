// pdf SET.lmx OUT.pdf [--landscape]: the set's contact sheets on A4, through QPdfWriter.
#include "ToolCommand.h"
#include "ToolProgram.h"

#include "printing/ContactSheet.h"
#include "printing/SheetPrinting.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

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
    // --landscape may stand before, between or after the two file names, and repeating it changes
    // nothing.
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
    // Tested before the output is opened, so an empty job does not touch OUT.pdf.
    if (!sheet.hasSomethingToPrint())
        return failure(ContactSheet::nothingToPrintMessage());

    // Written whole or not at all: a failed run leaves no half PDF and no older file damaged.
    QSaveFile out(files[1]);
    // QSaveFile writes to a temporary file, and the target keeps its old content until commit()
    // succeeds.
    if (!out.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("%1: %2").arg(files[1], out.errorString()));
    {
        // The inner block destroys the painter and then the writer before commit(), so neither
        // still refers to the file when it is put in place. Returning from inside the block skips
        // commit(), and the temporary file is discarded.
        QPdfWriter writer(&out);
        writer.setCreator(QStringLiteral("Lumarex"));
        writer.setTitle(doc->title());
        // Zero margins make the whole A4 page the drawing area, leaving any border to the sheet's
        // own layout.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            return failure(QStringLiteral("%1: cannot write the PDF").arg(files[1]));
        const bool printed =
            printSheetPages(writer, painter, sheet, sheetPageRange(sheet.pageCount()));
        // painter.end() is the first operand so that it runs even when printing failed. With the
        // operands swapped, a failed print would skip it.
        if (!painter.end() || !printed)
            return failure(QStringLiteral("%1: cannot write the PDF").arg(files[1]));
    }
    // Only here does the new PDF replace a file already at that path; a failure to do so is
    // reported like a failed opening.
    if (!out.commit())
        return failure(QStringLiteral("%1: %2").arg(files[1], out.errorString()));
    return kExitOk;
}

} // namespace
} // namespace lmx::tool
