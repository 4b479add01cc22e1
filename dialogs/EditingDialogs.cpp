#include "dialogs/CEditAll.h"
#include "dialogs/CEditSel.h"
#include "dialogs/CNastrDop.h"
#include "dialogs/CNastrFields.h"
#include "dialogs/CNastrView.h"
#include "dialogs/DialogRegistry.h"

namespace lmx {

// The dialogs that edit the records and the settings of a set: CEditSel, CEditAll,
// CNastrView, CNastrFields, CNastrDop.
void registerEditingDialogs(DialogRegistry& registry)
{
    registry.addModal<CEditSel, EditSelRequest>();
    registry.addModal<CEditAll, EditAllRequest>();
    registry.addModal<CNastrView, ViewSettingsRequest>();
    registry.addModal<CNastrFields, FieldSettingsRequest>();
    registry.add(AdditionalSettingsRequest::name(), [](DialogRequest& r, QWidget* parent) {
        auto& request = static_cast<AdditionalSettingsRequest&>(r);
        CNastrDop dialog(request, parent);
        fitToTitleAndContent(dialog);
        const bool ok = dialog.exec() == QDialog::Accepted;
        if (ok)
            dialog.store(request);
        else
            request.currentDirectory = dialog.currentDirectory(); // chosen before Cancel
        return ok;
    });
}

} // namespace lmx
