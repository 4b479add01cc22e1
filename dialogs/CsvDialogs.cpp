#include "dialogs/CCsvExport.h"
#include "dialogs/CCsvImport.h"
#include "dialogs/DialogRegistry.h"
#include "setops/CsvDialogRequest.h"

namespace lmx {

namespace {

template <class Dialog> bool runCsvDialog(DialogRequest& request, QWidget* parent)
{
    auto& values = static_cast<CsvDialogRequest&>(request);
    Dialog dialog(values, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.store(values);
    return true;
}

} // namespace

void registerCsvDialogs(DialogRegistry& registry)
{
    registry.add(QStringLiteral("CsvImport"), runCsvDialog<CCsvImport>);
    registry.add(QStringLiteral("CsvExport"), runCsvDialog<CCsvExport>);
}

} // namespace lmx
