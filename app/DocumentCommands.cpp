#include "app/DocumentCommands.h"

#include "access/AccessCommands.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "setops/CsvCommands.h"
#include "setops/Scan.h"
#include "setops/SetOpsCommands.h"

namespace lmx {

bool handleDocumentCommand(CLumarexDoc& doc, int command)
{
    switch (command) {
    case cmd::Undo:
        doc.OnUndoLastAction();
        return true;
    case cmd::SaveDefaults:
        doc.OnSaveDefaults();
        return true;
    default:
        return handleSetOpsCommand(doc, command) || handleAccessCommand(doc, command) ||
               handleCsvCommand(doc, command);
    }
}

std::optional<bool> documentCommandEnabled(const CLumarexDoc& doc, int command)
{
    if (const std::optional<bool> state = doc.commandEnabled(command))
        return state;
    if (const std::optional<bool> state = csvCommandEnabled(doc, command))
        return state;
    return setOpsCommandEnabled(doc, command);
}

void scanDirectoryFromBar(CLumarexDoc& doc, const QString& directory)
{
    scanChosenDirectory(doc, directory);
}

} // namespace lmx
