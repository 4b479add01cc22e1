#include "setops/Reform.h"

#include "document/CLumarexDoc.h"
#include "platform/ImagePath.h"
#include "platform/UserInterface.h"
#include "setops/FromDirRequest.h"
#include "setops/Scan.h"
#include "setops/SetOpsSupport.h"

namespace lmx {

bool ReformFromDirectory(CLumarexDoc& doc)
{
    FromDirRequest request;
    request.directory = doc.currentDirectory();
    request.additionalExtension = doc.settings().get(StrSetting::gsDop1);
    request.modernFormats = modernFormatsShown(doc);
    if (!doc.ui().runDialog(request))
        return false;
    doc.preliminarySet().clear();
    // The listing used the trimmed text: the paths must name the same files.
    const QString directory =
        withTrailingSeparator(resolveDirectoryPath(request.directory.trimmed()));
    doc.currentDirectory() = directory;
    for (const QString& name : std::as_const(request.names))
        AppendPreliminaryEntry(doc, name, directory + name);
    if (doc.preliminarySet().recordCount() > kRecordLimit)
        doc.ui().notify(setops_detail::preliminaryLimitText());
    setops_detail::requestPreliminaryRedraw(doc);
    return true;
}

} // namespace lmx
