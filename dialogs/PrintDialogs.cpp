#include "dialogs/CNastrPrnAdv.h"
#include "dialogs/CNastrPrnMaket.h"
#include "dialogs/DialogRegistry.h"

namespace lmx {
namespace {

template <class Dialog, class Request> void addPrintDialog(DialogRegistry& registry)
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

// The two print settings dialogs: CNastrPrnMaket and CNastrPrnAdv.
void registerPrintDialogs(DialogRegistry& registry)
{
    addPrintDialog<CNastrPrnMaket, PrintLayoutRequest>(registry);
    addPrintDialog<CNastrPrnAdv, AdvancedPrintRequest>(registry);
}

} // namespace lmx
