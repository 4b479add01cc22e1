#include "dialogs/DialogRegistry.h"

namespace lmx {

// The dialogs of the set operations: CSort, CFilter, CCopyData, CDelData, CPasteData, CFromDir.
void registerSetOpsDialogs(DialogRegistry& registry)
{
    (void)registry;
}

} // namespace lmx
