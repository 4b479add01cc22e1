#include "dialogs/CNastrPrnAdv.h"
#include "dialogs/CNastrPrnMaket.h"
#include "dialogs/DialogRegistry.h"

namespace lmx {

// The two print settings dialogs: CNastrPrnMaket and CNastrPrnAdv.
void registerPrintDialogs(DialogRegistry& registry)
{
    registry.addModal<CNastrPrnMaket, PrintLayoutRequest>();
    registry.addModal<CNastrPrnAdv, AdvancedPrintRequest>();
}

} // namespace lmx
