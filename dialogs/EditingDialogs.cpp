#include "dialogs/CEditAll.h"
#include "dialogs/CEditSel.h"
#include "dialogs/CNastrDop.h"
#include "dialogs/CNastrFields.h"
#include "dialogs/CNastrView.h"
#include "dialogs/DialogRegistry.h"

namespace lmx {
namespace {

template <class Dialog, class Request> void addEditingDialog(DialogRegistry& registry)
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

// The dialogs that edit the records and the settings of a set: CEditSel, CEditAll,
// CNastrView, CNastrFields, CNastrDop.
void registerEditingDialogs(DialogRegistry& registry)
{
    addEditingDialog<CEditSel, EditSelRequest>(registry);
    addEditingDialog<CEditAll, EditAllRequest>(registry);
    addEditingDialog<CNastrView, ViewSettingsRequest>(registry);
    addEditingDialog<CNastrFields, FieldSettingsRequest>(registry);
    registry.add(AdditionalSettingsRequest::name(), [](DialogRequest& r, QWidget* parent) {
        auto& request = static_cast<AdditionalSettingsRequest&>(r);
        CNastrDop dialog(request, parent);
        const bool ok = dialog.exec() == QDialog::Accepted;
        if (ok)
            dialog.store(request);
        else
            request.currentDirectory = dialog.currentDirectory(); // chosen before Cancel
        return ok;
    });
}

} // namespace lmx
