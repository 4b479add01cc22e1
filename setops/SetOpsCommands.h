#pragma once

#include <optional>

namespace lmx {

class CLumarexDoc;

// The document-level commands of the set operations: 176, 177, 178, 181, 182, 183, 185, 186,
// 203, 206, 32789. Runs the command's whole flow; true when the command is one of these.
// Commands that need a pane (139, 140, 133, 146, the drop, manual sort keys) are the plain
// functions of Adding.h, Reform.h, Scan.h and SortOrder.h.
bool handleSetOpsCommand(CLumarexDoc& doc, int command);

// The enabled state of those commands (and of 139, 140, 133, 146); nullopt for others.
std::optional<bool> setOpsCommandEnabled(const CLumarexDoc& doc, int command);

} // namespace lmx
