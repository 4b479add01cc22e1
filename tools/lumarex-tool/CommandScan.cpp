// scan DIR [--ext EXT]: the preliminary set a directory gives, one file name per line.
#include "ToolCommand.h"
#include "ToolProgram.h"
#include "setops/Scan.h"

namespace lmx::tool {
namespace {

int runScan(const QStringList& args);

const ToolCommand kScan{
    "scan", "DIR [--ext EXT]",
    "list the picture files of DIR in preliminary-set order (EXT: the additional extension)",
    runScan};
const Registration registerScan(kScan);

int runScan(const QStringList& args)
{
    QString directory;
    std::optional<QString> extension;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // An --ext with no value after it fails this test, cannot pass as a directory because of
        // its dashes, and so ends in the usage error. A second directory ends there too.
        if (args.at(i) == QStringLiteral("--ext") && i + 1 < args.size())
            extension = args.at(++i);
        else if (directory.isEmpty() && !args.at(i).startsWith(QStringLiteral("--")))
            directory = args.at(i);
        else
            return usageError(kScan);
    }
    if (directory.isEmpty())
        return usageError(kScan);
    ToolProgram program;
    auto doc = program.newDocument();
    // The scan takes no extension argument, so the value goes in through the document's settings
    // and must be set before the scan runs.
    if (extension)
        doc->settings().set(StrSetting::gsDop1, *extension);
    // A directory that cannot be listed is a failure, while one that lists without pictures prints
    // nothing and exits with 0.
    if (!scanChosenDirectory(*doc, directory))
        return failure(QStringLiteral("%1: the directory cannot be listed").arg(directory));
    QByteArray out;
    // The document is only a container for the scan's result: its name column is printed and it is
    // not saved.
    for (const QString& name : doc->preliminarySet().column(FieldName))
        out += name.toUtf8() + '\n';
    printOut(out);
    return kExitOk;
}

} // namespace
} // namespace lmx::tool
