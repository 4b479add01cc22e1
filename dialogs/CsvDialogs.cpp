/*
 * Registers the CSV import and export dialogs as modal under their names; both work on the same
 * request type.
 */
#include "dialogs/CCsvExport.h"
#include "dialogs/CCsvImport.h"
#include "dialogs/DialogRegistry.h"
#include "setops/CsvDialogRequest.h"

namespace lmx {

void registerCsvDialogs(DialogRegistry& registry)
{
    registry.addModal<CCsvImport, CsvDialogRequest>(QStringLiteral("CsvImport"));
    registry.addModal<CCsvExport, CsvDialogRequest>(QStringLiteral("CsvExport"));
}

} // namespace lmx
