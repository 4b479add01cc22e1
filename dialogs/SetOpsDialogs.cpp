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
namespace {

// Shows Dialog over the request's values and hands them back on OK.
template <class Dialog, class Request> void addDialog(DialogRegistry& registry)
{
    registry.add(Request::name(), [](DialogRequest& r, QWidget* parent) {
        auto& request = static_cast<Request&>(r);
        Dialog dialog(request, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dialog.store(request);
        return true;
    });
}

} // namespace

// The dialogs of the set operations: CSort, CFilter, CCopyData, CDelData, CPasteData, CFromDir,
// and the file dialog of the picture import.
void registerSetOpsDialogs(DialogRegistry& registry)
{
    addDialog<CSort, SortRequest>(registry);
    addDialog<CFilter, FilterRequest>(registry);
    addDialog<CCopyData, CopyDataRequest>(registry);
    addDialog<CDelData, DelDataRequest>(registry);
    addDialog<CPasteData, PasteDataRequest>(registry);
    addDialog<CFromDir, FromDirRequest>(registry);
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
