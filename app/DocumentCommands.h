#pragma once

#include "platform/CommandMap.h"

#include <QString>

#include <optional>
#include <span>

namespace lmx {

class CLumarexApp;
class CLumarexDoc;

// What the shell's document commands work on: the set and the program that saves and closes
// it.
struct DocumentTarget
{
    CLumarexApp* app;
    CLumarexDoc* doc;
};

// The document's commands that need the shell (saving, closing) or no other layer (undo,
// the defaults).
std::span<const CommandEntry<DocumentTarget>> documentCommands();

// The document's step of the route: the table above, then the set operations, the CSV and the
// Access exchange the document takes (setOpsCommands(), csvCommands(), accessCommands()).
std::optional<BoundCommand> documentCommand(CLumarexApp& app, CLumarexDoc& doc, int command);

// The directory bar's three events end here: the directory becomes the set's chosen
// directory and the preliminary set is filled from it.
void scanDirectoryFromBar(CLumarexDoc& doc, const QString& directory);

} // namespace lmx
