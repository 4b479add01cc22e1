/*
 * Supplies the table that ties three document commands to their actions, each with a test of the
 * document's state and a name. The two manual sort tests are opposites, so exactly one of them
 * holds at a time.
 */
#include "setops/SetOpsCommands.h"

#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "setops/Adding.h"

#include <array>

namespace lmx {

std::span<const CommandEntry<CLumarexDoc>> setOpsCommands()
{
    using E = CommandEntry<CLumarexDoc>;
    // Static storage is required: the returned span only points at these entries and would dangle
    // with a local array.
    static constexpr std::array table{
        E{cmd::ImportImage, [](CLumarexDoc& doc, int) { ImportImage(doc); },
          [](const CLumarexDoc& doc) { return !doc.isFilterActive(); }, "CLumarexDoc::ImportImage"},
        E{cmd::ManualSortOn, [](CLumarexDoc& doc, int) { doc.OnManualSortOn(); },
          [](const CLumarexDoc& doc) { return !doc.isManualSortMode(); },
          "CLumarexDoc::OnManualSortOn"},
        E{cmd::ManualSortOff, [](CLumarexDoc& doc, int) { doc.OnManualSortOff(); },
          [](const CLumarexDoc& doc) { return doc.isManualSortMode(); },
          "CLumarexDoc::OnManualSortOff"},
    };
    return table;
}

} // namespace lmx
