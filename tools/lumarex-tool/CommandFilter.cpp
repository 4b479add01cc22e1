// filter SET.lmx OUT.lmx --field N --kind text|number|date --op 0-5 --value TEXT [--case]
#include "ToolCommand.h"
#include "ToolFieldOptions.h"
#include "ToolOutput.h"
#include "ToolProgram.h"
#include "document/FinalSetChange.h"
#include "setops/Filter.h"

namespace lmx::tool {
namespace {

int runFilter(const QStringList& args);

const ToolCommand kFilter{
    "filter",
    "SET.lmx OUT.lmx --field N --kind text|number|date --op 0-5 --value TEXT [--case] "
    "[--force]",
    "write a set of the records whose field N meets the condition, in order, same settings",
    runFilter};
const Registration registerFilter(kFilter);

int runFilter(const QStringList& givenArgs)
{
    const auto [args, force] = splitForceOption(givenArgs);
    const std::optional<FieldOptions> options = parseFieldOptions(args, false);
    if (!options)
        return usageError(kFilter);
    ToolProgram program;
    auto doc = program.openDocument(options->input);
    if (!doc)
        return kExitFailure;
    FilterCondition& condition = doc->filterCondition();
    condition.field = options->field;
    condition.kind = options->kind;
    condition.op = *options->op;
    condition.value = *options->value;
    condition.caseSensitive = options->caseSensitive ? 1 : 0;
    // The passing records become the whole set: a set file under a filter would keep them all.
    {
        FinalSetChange change(*doc, FinalSetChange::WithoutUndo{});
        const CRecordTable& all = doc->finalSet();
        CRecordTable passing;
        for (qsizetype i : recordsPassing(all, condition))
            passing.appendRecord(all, i);
        change.set() = std::move(passing);
    }
    return writeSetFile(*doc, options->output, force);
}

} // namespace
} // namespace lmx::tool
