#include "dialogs/CCopyData.h"
#include "dialogs/CDelData.h"
#include "dialogs/CFillMetadata.h"
#include "dialogs/CFilter.h"
#include "dialogs/CFromDir.h"
#include "dialogs/CPasteData.h"
#include "dialogs/CSort.h"
#include "dialogs/CXmpReport.h"
#include "dialogs/DialogFolders.h"
#include "dialogs/DialogRegistry.h"
#include "setops/ImportImageRequest.h"

#include <QFileDialog>

namespace lmx {

// The dialogs of the set operations: CSort, CFilter, CCopyData, CDelData, CPasteData,
// CFillMetadata, CFromDir, CXmpReport, and the file dialog of the picture import.
void registerSetOpsDialogs(DialogRegistry& registry)
{
    registry.addModal<CSort, SortRequest>();
    registry.addModal<CFilter, FilterRequest>();
    registry.addModal<CCopyData, CopyDataRequest>();
    registry.addModal<CDelData, DelDataRequest>();
    registry.addModal<CPasteData, PasteDataRequest>();
    registry.addModal<CFillMetadata, FillMetadataRequest>();
    registry.addModal<CFromDir, FromDirRequest>();
    registry.addModal<CXmpReport, XmpReportRequest>();
    registry.add(ImportImageRequest::name(), [](DialogRequest& r, QWidget* parent) {
        auto& request = static_cast<ImportImageRequest&>(r);
        QFileDialog dialog(parent, request.title);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(request.filterText);
        DialogFolders& folders = DialogFolders::instance();
        folders.prepare(dialog, FolderKind::Picture, request.path);
        const QString path = folders.exec(dialog, FolderKind::Picture);
        if (path.isEmpty())
            return false;
        request.path = path;
        return true;
    });
}

} // namespace lmx
