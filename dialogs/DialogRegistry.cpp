#include "dialogs/DialogRegistry.h"

namespace lmx {

void registerSetOpsDialogs(DialogRegistry& registry);
void registerAccessDialogs(DialogRegistry& registry);
void registerEditingDialogs(DialogRegistry& registry);
void registerPrintDialogs(DialogRegistry& registry);
void registerFileDialogs(DialogRegistry& registry);
void registerCsvDialogs(DialogRegistry& registry);
void registerMovedImagesDialogs(DialogRegistry& registry);
void registerGalleryDialogs(DialogRegistry& registry);

DialogRegistry& DialogRegistry::instance()
{
    static DialogRegistry registry = [] {
        DialogRegistry r;
        registerSetOpsDialogs(r);
        registerAccessDialogs(r);
        registerEditingDialogs(r);
        registerPrintDialogs(r);
        registerFileDialogs(r);
        registerCsvDialogs(r);
        registerMovedImagesDialogs(r);
        registerGalleryDialogs(r);
        return r;
    }();
    return registry;
}

} // namespace lmx
