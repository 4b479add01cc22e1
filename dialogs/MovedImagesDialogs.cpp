#include "dialogs/CDuplicates.h"
#include "dialogs/CMovedImagesConfirm.h"
#include "dialogs/CMovedImagesSearch.h"
#include "dialogs/DialogRegistry.h"

namespace lmx {

void registerMovedImagesDialogs(DialogRegistry& registry)
{
    registry.addModal<CMovedImagesSearch, MovedImagesSearchRequest>();
    registry.addModal<CMovedImagesConfirm, MovedImagesConfirmRequest>();
    registry.addModal<CDuplicates, DuplicatesRequest>();
}

} // namespace lmx
