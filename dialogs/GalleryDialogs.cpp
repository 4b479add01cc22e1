#include "dialogs/CWebGallery.h"
#include "dialogs/DialogRegistry.h"

namespace lmx {

void registerGalleryDialogs(DialogRegistry& registry)
{
    registry.addModal<CWebGallery, GalleryRequest>();
}

} // namespace lmx
