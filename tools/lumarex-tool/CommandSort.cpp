// sort SET.lmx OUT.lmx --field N --kind text|number|date [--desc] [--case]
#include "ToolCommand.h"
#include "ToolFieldOptions.h"
#include "ToolOutput.h"
#include "ToolProgram.h"
#include "document/FinalSetChange.h"
#include "setops/SortOrder.h"

namespace lmx::tool {
namespace {

int runSort(const QStringList& args);

const ToolCommand kSort{
    "sort", "SET.lmx OUT.lmx --field N --kind text|number|date [--desc] [--case] [--force]",
    "write the set sorted by field N (1-13) read as text, number or date", runSort};
const Registration registerSort(kSort);

int runSort(const QStringList& givenArgs)
{
    const auto [args, force] = splitForceOption(givenArgs);
    const std::optional<FieldOptions> options = parseFieldOptions(args, true);
    if (!options)
        return usageError(kSort);
    ToolProgram program;
    auto doc = program.openDocument(options->input);
    if (!doc)
        return kExitFailure;
    SortChoice& choice = doc->sortChoice();
    choice.field = options->field;
    choice.kind = options->kind;
    choice.descending = options->descending ? 1 : 0;
    choice.caseSensitive = options->caseSensitive ? 1 : 0;
    {
        FinalSetChange change(*doc, FinalSetChange::WithoutUndo{});
        SortRecords(change.set(), choice);
    }
    return writeSetFile(*doc, options->output, force);
}

} // namespace
} // namespace lmx::tool
