#include "access/AccessDialogRequest.h"
#include "dialogs/CDataExport.h"
#include "dialogs/CDataImport.h"
#include "dialogs/DialogRegistry.h"

namespace lmx {

// The dialogs of the Access exchange: CDataImport, CDataExport.
void registerAccessDialogs(DialogRegistry& registry)
{
    registry.addModal<CDataImport, AccessDialogRequest>(QStringLiteral("CDataImport"));
    registry.addModal<CDataExport, AccessDialogRequest>(QStringLiteral("CDataExport"));
}

} // namespace lmx
