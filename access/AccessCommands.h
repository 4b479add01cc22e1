#pragma once

#include "platform/CommandMap.h"

#include <QString>

#include <span>

namespace lmx {

class CLumarexDoc;

// The document's Access commands: cmd::ImportAccess (from a table or saved select query) and
// cmd::ExportAccess (into a table), with their enabled rules.
std::span<const CommandEntry<CLumarexDoc>> accessCommands();

// Runs one of those commands when it is enabled; true when the command is one of them.
bool handleAccessCommand(CLumarexDoc& doc, int command);

// The flows after their dialog, for callers that already have the values (the command line).
// False when nothing was imported or exported; the connection message was shown.
bool importFromAccess(CLumarexDoc& doc, const QString& databasePath, const QString& tableName);
bool exportToAccess(CLumarexDoc& doc, const QString& databasePath, const QString& tableName);

} // namespace lmx
