#include "access/AccessDialogRequest.h"
#include "dialogs/CDataExport.h"
#include "dialogs/CDataImport.h"
#include "dialogs/DialogRegistry.h"

namespace lmx {

namespace {

template <class Dialog> bool runAccessDialog(DialogRequest& request, QWidget* parent)
{
    auto& values = static_cast<AccessDialogRequest&>(request);
    Dialog dialog(values, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.store(values);
    return true;
}

} // namespace

// The dialogs of the Access exchange: CDataImport, CDataExport.
void registerAccessDialogs(DialogRegistry& registry)
{
    registry.add(QStringLiteral("CDataImport"), runAccessDialog<CDataImport>);
    registry.add(QStringLiteral("CDataExport"), runAccessDialog<CDataExport>);
}

} // namespace lmx
