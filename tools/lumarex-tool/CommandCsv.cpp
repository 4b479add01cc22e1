// export-csv / import-csv: the set's records to and from a spreadsheet's CSV file.
#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolProgram.h"
#include "setops/CsvExchange.h"

namespace lmx::tool {
namespace {

int runExport(const QStringList& args);
int runImport(const QStringList& args);

const ToolCommand kExport{"export-csv", "SET.lmx OUT.csv [--sep ,|;|tab]",
                          "write the set's records as CSV (UTF-8, a header of field names)",
                          runExport};
const ToolCommand kImport{"import-csv", "SET.lmx IN.csv OUT.lmx [--sep ,|;|tab] [--force]",
                          "append the rows of a CSV file (separator detected unless given)",
                          runImport};
const Registration registerExport(kExport);
const Registration registerImport(kImport);

// Splits off "--sep X"; false on a malformed option or the wrong number of other arguments.
bool parseArgs(const QStringList& args, qsizetype positional, QStringList& rest,
               std::optional<csv::Separator>& separator)
{
    // With two positionals expected, "a.lmx --sep tab b.csv" finds the option at index 1, takes
    // "tab" at index 2 and goes on at 3, which leaves a.lmx and b.csv in rest.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == u"--sep") {
            // A second --sep is refused rather than overriding the first, and one at the end of
            // the line has no value to read.
            if (separator || i + 1 >= args.size())
                return false;
            // The increment consumes the value, so the loop does not count it as a positional
            // argument.
            separator = csv::separatorFromName(args.at(++i));
            if (!separator)
                return false;
        } else if (args.at(i).startsWith(u"--")) {
            return false;
        } else {
            rest.append(args.at(i));
        }
    }
    return rest.size() == positional;
}

int runExport(const QStringList& args)
{
    QStringList rest;
    std::optional<csv::Separator> separator;
    if (!parseArgs(args, 2, rest, separator))
        return usageError(kExport);
    ToolProgram program;
    auto doc = program.openDocument(rest.at(0));
    if (!doc)
        return kExitFailure;
    // Writing needs a definite separator, so a missing --sep becomes a comma here.
    return exportToCsv(*doc, rest.at(1), separator.value_or(csv::Separator::Comma)) ? kExitOk
                                                                                    : kExitFailure;
}

int runImport(const QStringList& givenArgs)
{
    const auto [args, force] = splitForceOption(givenArgs);
    QStringList rest;
    std::optional<csv::Separator> separator;
    if (!parseArgs(args, 3, rest, separator))
        return usageError(kImport);
    ToolProgram program;
    auto doc = program.openDocument(rest.at(0));
    if (!doc)
        return kExitFailure;
    if (!importFromCsv(*doc, rest.at(1), separator))
        return kExitFailure;
    return writeSetFile(*doc, rest.at(2), force);
}

} // namespace
} // namespace lmx::tool
