#include "setops/SetInformation.h"

#include "document/CLumarexDoc.h"
#include "document/SetFileReview.h"
#include "platform/FileNameBytes.h"
#include "platform/UserInterface.h"
#include "setops/LeftInfoRequest.h"
#include "setops/RightInfoRequest.h"
#include "setops/SetSummary.h"

namespace lmx {
namespace {

SetSummary summarize(CLumarexDoc& doc, const CRecordTable& set)
{
    // Lives until the return, so the cursor covers the file access but is gone before the dialog
    // opens.
    WaitCursor wait(doc.ui());
    return summarizeFiles(set.column(FieldImageFile), doc.pathName());
}

} // namespace

void ShowPreliminaryInformation(CLumarexDoc& doc)
{
    const SetSummary summary = summarize(doc, doc.preliminarySet());
    LeftInfoRequest request;
    request.directory = doc.currentDirectory().isEmpty()
                            ? QStringLiteral("(Директория не выбрана)")
                            : displayedFileName(doc.currentDirectory());
    request.count = summary.countText();
    request.size = summary.sizeText();
    request.bytes = summary.bytesText();
    request.failures = summary.failuresText();
    doc.ui().runDialog(request);
}

void ShowFinalInformation(CLumarexDoc& doc)
{
    const SetSummary summary = summarize(doc, doc.finalSet());
    RightInfoRequest request;
    request.manualSort =
        doc.isManualSortMode() ? QStringLiteral("Включён!") : QStringLiteral("Выключен");
    request.filter =
        doc.isFilterActive() ? QStringLiteral("Установлен!") : QStringLiteral("Не установлен");
    request.count = summary.countText();
    request.size = summary.sizeText();
    request.bytes = summary.bytesText();
    request.failures = summary.failuresText();
    request.setFile = doc.pathName().isEmpty() ? QStringLiteral("Пока не сохранён")
                                               : displayedFileName(doc.pathName());
    request.diskVersion = setFileStateText(doc);
    request.comment = doc.comment();
    if (!doc.ui().runDialog(request) || request.comment == doc.comment())
        return;
    doc.comment() = request.comment;
    doc.SetModifiedFlag(true);
}

} // namespace lmx
