#pragma once

#include "platform/CommandMap.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>

namespace lmx {

class AccessTableReader;
class CLumarexDoc;

// The document's Access commands: cmd::ImportAccess (from a table or saved select query) and
// cmd::ExportAccess (into a table), with their enabled rules.
std::span<const CommandEntry<CLumarexDoc>> accessCommands();

// Runs one of those commands when it is enabled; true when the command is one of them.
bool handleAccessCommand(CLumarexDoc& doc, int command);

// The flows after their dialog, for callers that already have the values (the command line).
// False when nothing was imported or exported; the connection message was shown.
bool importFromAccess(CLumarexDoc& doc, const QString& databasePath, const QString& tableName);
// The import with the rows of the reader `openReader` gives for at most that many rows (the
// benchmark's in-process baseline).
using AccessReaderFactory = std::function<std::unique_ptr<AccessTableReader>(qsizetype rows)>;
bool importFromAccess(CLumarexDoc& doc, const AccessReaderFactory& openReader);
bool exportToAccess(CLumarexDoc& doc, const QString& databasePath, const QString& tableName);

} // namespace lmx
