#include "setops/CsvCommands.h"

#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "platform/UserInterface.h"
#include "setops/CsvDialogRequest.h"
#include "setops/CsvExchange.h"
#include "setops/SetOpsSupport.h"

#include <array>

namespace lmx {

namespace {

void runCsvDialog(CLumarexDoc& doc, bool isImport)
{
    CsvDialogRequest request(isImport ? CsvDialogRequest::Kind::Import
                                      : CsvDialogRequest::Kind::Export);
    request.fieldNames = setops_detail::fieldNames(doc);
    if (!isImport)
        request.separator = csv::Separator::Semicolon;
    // The same request goes back into the dialog after an empty path, so its field names and
    // separator are still there. A false result from the dialog leaves without doing anything.
    for (;;) {
        if (!doc.ui().runDialog(request))
            return;
        if (!request.path.isEmpty())
            break;
        doc.ui().notify(CsvDialogRequest::noFileMessage());
    }
    if (isImport)
        importFromCsv(doc, request.path, request.separator);
    else
        exportToCsv(doc, request.path, request.separator.value_or(csv::Separator::Semicolon));
}

} // namespace

std::span<const CommandEntry<CLumarexDoc>> csvCommands()
{
    using E = CommandEntry<CLumarexDoc>;
    static constexpr std::array table{
        E{cmd::ImportCsv, [](CLumarexDoc& doc, int) { runCsvDialog(doc, true); },
          [](const CLumarexDoc& doc) { return !doc.isFilterActive(); }, "CLumarexDoc::OnImportCsv"},
        E{cmd::ExportCsv, [](CLumarexDoc& doc, int) { runCsvDialog(doc, false); },
          [](const CLumarexDoc& doc) { return !doc.finalSet().isEmpty(); },
          "CLumarexDoc::OnExportCsv"},
    };
    return table;
}

std::optional<bool> csvCommandEnabled(const CLumarexDoc& doc, int command)
{
    for (const CommandEntry<CLumarexDoc>& entry : csvCommands()) {
        if (entry.takes(command))
            return entry.enabled(doc);
    }
    return std::nullopt;
}

bool handleCsvCommand(CLumarexDoc& doc, int command)
{
    return runCommand(csvCommands(), doc, command);
}

} // namespace lmx
