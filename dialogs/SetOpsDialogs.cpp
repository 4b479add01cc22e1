#include "dialogs/CCopyData.h"
#include "dialogs/CDelData.h"
#include "dialogs/CFilter.h"
#include "dialogs/CFromDir.h"
#include "dialogs/CPasteData.h"
#include "dialogs/CSort.h"
#include "dialogs/DialogRegistry.h"
#include "setops/ImportImageRequest.h"

#include <QFileDialog>

namespace lmx {

// The dialogs of the set operations: CSort, CFilter, CCopyData, CDelData, CPasteData, CFromDir,
// and the file dialog of the picture import.
void registerSetOpsDialogs(DialogRegistry& registry)
{
    registry.addModal<CSort, SortRequest>();
    registry.addModal<CFilter, FilterRequest>();
    registry.addModal<CCopyData, CopyDataRequest>();
    registry.addModal<CDelData, DelDataRequest>();
    registry.addModal<CPasteData, PasteDataRequest>();
    registry.addModal<CFromDir, FromDirRequest>();
    registry.add(ImportImageRequest::name(), [](DialogRequest& r, QWidget* parent) {
        auto& request = static_cast<ImportImageRequest&>(r);
        const QString path =
            QFileDialog::getOpenFileName(parent, request.title, QString(), request.filterText);
        if (path.isEmpty())
            return false;
        request.path = path;
        return true;
    });
}

} // namespace lmx
