#pragma once

#include <QString>

#include <optional>

namespace lmx {

class CLumarexDoc;

// The document's part of command routing: its own commands and those of the set operations
// and the Access exchange that need no pane. True when the command was handled.
bool handleDocumentCommand(CLumarexDoc& doc, int command);
// The document's ruling on a command's state; nullopt when it leaves the command to others.
std::optional<bool> documentCommandEnabled(const CLumarexDoc& doc, int command);

// The directory bar's three events end here: the directory becomes the set's chosen
// directory and the preliminary set is filled from it.
void scanDirectoryFromBar(CLumarexDoc& doc, const QString& directory);

} // namespace lmx
