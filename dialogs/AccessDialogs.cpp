#include "dialogs/DialogRegistry.h"

namespace lmx {

// The dialogs of the Access exchange: CDataImport, CDataExport.
void registerAccessDialogs(DialogRegistry& registry)
{
    (void)registry;
}

} // namespace lmx
