// dump SET.lmx / make SET.json OUT.lmx: the set file as JSON and back.
#include "SetJson.h"
#include "ToolCommand.h"
#include "ToolProgram.h"
#include "platform/FileNameBytes.h"

#include "platform/InputBudgets.h"
#include "platform/RegularFile.h"

namespace lmx::tool {
namespace {

// The table entries below take the addresses of both functions, and the functions name their
// entries in usage errors, so one side has to be declared first.
int runDump(const QStringList& args);
int runMake(const QStringList& args);

const ToolCommand kDump{"dump", "SET.lmx", "print the set file as one JSON object (UTF-8)",
                        runDump};
const ToolCommand kMake{
    "make", "SET.json OUT.lmx",
    "write a set file from such an object (missing settings: built-in defaults)", runMake};
const Registration registerDump(kDump);
const Registration registerMake(kMake);

int runDump(const QStringList& args)
{
    if (args.size() != 1)
        return usageError(kDump);
    ToolProgram program;
    auto doc = program.openDocument(args.at(0));
    if (!doc)
        return kExitFailure;
    printOut(setToJson(*doc));
    return kExitOk;
}

int runMake(const QStringList& args)
{
    if (args.size() != 2)
        return usageError(kMake);
    const RegularFileRead in = readRegularFile(args.at(0), budget::kMaxSetJsonBytes);
    if (in.refused())
        return failure(in.error);
    if (!in.ok())
        return failure(QStringLiteral("%1\nCannot find this file.\nPlease verify that the correct "
                                      "path and file name are given.")
                           .arg(displayedFileName(args.at(0))));
    ToolProgram program;
    auto doc = program.newDocument();
    const QString error = setFromJson(in.bytes, *doc);
    if (!error.isEmpty())
        return failure(error);
    return doc->OnSaveDocument(args.at(1)) ? kExitOk : kExitFailure;
}

} // namespace
} // namespace lmx::tool
