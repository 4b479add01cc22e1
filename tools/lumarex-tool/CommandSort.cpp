// sort SET.lmx OUT.lmx --field N --kind text|number|date [--desc] [--case]
#include "ToolCommand.h"
#include "ToolFieldOptions.h"
#include "ToolProgram.h"
#include "setops/SortOrder.h"

namespace lmx::tool {
namespace {

int runSort(const QStringList& args);

const ToolCommand kSort{
    "sort", "SET.lmx OUT.lmx --field N --kind text|number|date [--desc] [--case]",
    "write the set sorted by field N (1-13) read as text, number or date", runSort};
const Registration registerSort(kSort);

int runSort(const QStringList& args)
{
    // The true argument makes the shared parser accept --desc and reject filter's --op and
    // --value.
    const std::optional<FieldOptions> options = parseFieldOptions(args, true);
    if (!options)
        return usageError(kSort);
    ToolProgram program;
    auto doc = program.openDocument(options->input);
    if (!doc)
        return kExitFailure;
    // SortFinalSet receives nothing but the document, so all four members of its sort choice have
    // to be filled in before the call.
    SortChoice& choice = doc->sortChoice();
    choice.field = options->field;
    choice.kind = options->kind;
    choice.descending = options->descending ? 1 : 0;
    choice.caseSensitive = options->caseSensitive ? 1 : 0;
    SortFinalSet(*doc);
    // Runs after the records have changed places and before the save; keep these three steps in
    // this order.
    doc->Reindex();
    return doc->OnSaveDocument(options->output) ? kExitOk : kExitFailure;
}

} // namespace
} // namespace lmx::tool
