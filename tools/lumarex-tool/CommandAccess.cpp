// import-access / export-access: cmd::ImportAccess and cmd::ExportAccess with the dialog's values
// as arguments.
#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolProgram.h"
#include "access/AccessCommands.h"

namespace lmx::tool {
namespace {

// Declared ahead because kImport stores this function's address, while the body below needs
// kImport for its usage text.
int runImport(const QStringList& args);
int runExport(const QStringList& args);

const ToolCommand kImport{
    "import-access", "SET.lmx DB.mdb TABLE OUT.lmx [--force]",
    "append the rows of an Access table or select query, as the import command does", runImport};
const ToolCommand kExport{"export-access", "SET.lmx DB.mdb TABLE",
                          "add the set's records to an Access table, as the export command does",
                          runExport};
// Constructed during static initialization, so the entry is already in registry() when main looks
// the command up by name.
const Registration registerImport(kImport);
const Registration registerExport(kExport);

int runImport(const QStringList& givenArgs)
{
    const auto [args, force] = splitForceOption(givenArgs);
    if (args.size() != 4)
        return usageError(kImport);
    ToolProgram program;
    auto doc = program.openDocument(args.at(0));
    if (!doc)
        return kExitFailure;
    // The message of a failed opening is already on stderr.
    if (!importFromAccess(*doc, args.at(1), args.at(2)))
        return kExitFailure;
    return writeSetFile(*doc, args.at(3), force);
}

int runExport(const QStringList& args)
{
    if (args.size() != 3)
        return usageError(kExport);
    ToolProgram program;
    auto doc = program.openDocument(args.at(0));
    if (!doc)
        return kExitFailure;
    // The records go into the database and the set itself is not changed, so there is no
    // OnSaveDocument here, unlike in runImport.
    return exportToAccess(*doc, args.at(1), args.at(2)) ? kExitOk : kExitFailure;
}

} // namespace
} // namespace lmx::tool
