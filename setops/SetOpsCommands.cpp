#include "setops/SetOpsCommands.h"

#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "platform/CommandGuard.h"
#include "setops/Adding.h"
#include "setops/Filter.h"
#include "setops/ImageBuffer.h"
#include "setops/SortOrder.h"
#include "setops/WholeField.h"

namespace lmx {

bool handleSetOpsCommand(CLumarexDoc& doc, int command)
{
    bool (*operation)(CLumarexDoc&) = nullptr;
    switch (command) {
    case cmd::Sort:
        operation = OnSort;
        break;
    case cmd::SetFilter:
        operation = OnSetFilter;
        break;
    case cmd::RemoveFilter:
        operation = OnRemoveFilter;
        break;
    case cmd::ImportImage:
        operation = ImportImage;
        break;
    case cmd::CopyToBuffer:
        operation = CopyToBuffer;
        break;
    case cmd::PasteFromBuffer:
        operation = PasteFromBuffer;
        break;
    case cmd::CopyFieldData:
        operation = CopyFieldData;
        break;
    case cmd::DeleteFieldData:
        operation = DeleteFieldData;
        break;
    case cmd::FillField:
        operation = FillField;
        break;
    case cmd::ManualSortOn:
        doc.OnManualSortOn();
        return true;
    case cmd::ManualSortOff:
        doc.OnManualSortOff();
        return true;
    default:
        return false;
    }
    runGuarded(doc.ui(), [&] { operation(doc); });
    return true;
}

std::optional<bool> setOpsCommandEnabled(const CLumarexDoc& doc, int command)
{
    switch (command) {
    case cmd::ImportImage:
    case cmd::ManualSortOn:
    case cmd::ManualSortOff:
        return doc.commandEnabled(command);
    case cmd::Sort:
    case cmd::SetFilter:
    case cmd::RemoveFilter:
    case cmd::CopyToBuffer:
    case cmd::PasteFromBuffer:
    case cmd::CopyFieldData:
    case cmd::DeleteFieldData:
    case cmd::FillField:
    case cmd::AddSelected:
    case cmd::AddAll:
    case cmd::ReformFromDirectory:
    case cmd::ClearPreliminary:
        return true;
    default:
        return std::nullopt;
    }
}

} // namespace lmx
