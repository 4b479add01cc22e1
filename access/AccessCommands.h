#pragma once

#include <QString>

namespace lmx {

class CLumarexDoc;

// Commands 190 (import from an Access table or saved select query) and 191 (export into an
// Access table). True when the command was one of them.
bool handleAccessCommand(CLumarexDoc& doc, int command);

// The flows after their dialog, for callers that already have the values (the command line).
// False when nothing was imported or exported; the connection message was shown.
bool importFromAccess(CLumarexDoc& doc, const QString& databasePath, const QString& tableName);
bool exportToAccess(CLumarexDoc& doc, const QString& databasePath, const QString& tableName);

} // namespace lmx
