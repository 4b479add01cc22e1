#pragma once

#include <optional>

namespace lmx {

class CLumarexDoc;

// The commands of the CSV exchange: their dialog, then the import or the export. True when the
// command was one of them.
bool handleCsvCommand(CLumarexDoc& doc, int command);
// Import only without a filter (as the Access import), export only with records to write.
std::optional<bool> csvCommandEnabled(const CLumarexDoc& doc, int command);

} // namespace lmx
