#pragma once

#include "platform/CommandMap.h"

#include <optional>
#include <span>

namespace lmx {

class CLumarexDoc;

// The document's commands of the CSV exchange (cmd::ImportCsv, cmd::ExportCsv): their dialog,
// then the import or the export. Import only without a filter (as the Access import), export
// only with records to write.
std::span<const CommandEntry<CLumarexDoc>> csvCommands();

// Runs one of those commands when it is enabled; true when the command is one of them.
bool handleCsvCommand(CLumarexDoc& doc, int command);
// The state of one of those commands; nullopt for others.
std::optional<bool> csvCommandEnabled(const CLumarexDoc& doc, int command);

} // namespace lmx
