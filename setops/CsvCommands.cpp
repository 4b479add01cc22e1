#include "setops/CsvCommands.h"

#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "platform/UserInterface.h"
#include "setops/CsvDialogRequest.h"
#include "setops/CsvExchange.h"
#include "setops/SetOpsSupport.h"

namespace lmx {

std::optional<bool> csvCommandEnabled(const CLumarexDoc& doc, int command)
{
    switch (command) {
    case cmd::ImportCsv:
        return !doc.isFilterActive();
    case cmd::ExportCsv:
        return !doc.finalSet().isEmpty();
    default:
        return std::nullopt;
    }
}

bool handleCsvCommand(CLumarexDoc& doc, int command)
{
    if (command != cmd::ImportCsv && command != cmd::ExportCsv)
        return false;
    if (csvCommandEnabled(doc, command) == false)
        return true;
    const bool isImport = command == cmd::ImportCsv;
    CsvDialogRequest request(isImport ? CsvDialogRequest::Kind::Import
                                      : CsvDialogRequest::Kind::Export);
    request.fieldNames = setops_detail::fieldNames(doc);
    if (!isImport)
        request.separator = csv::Separator::Semicolon;
    for (;;) {
        if (!doc.ui().runDialog(request))
            return true;
        if (!request.path.isEmpty())
            break;
        doc.ui().notify(CsvDialogRequest::noFileMessage());
    }
    if (isImport)
        importFromCsv(doc, request.path, request.separator);
    else
        exportToCsv(doc, request.path, request.separator.value_or(csv::Separator::Semicolon));
    return true;
}

} // namespace lmx
