// scan DIR [--ext EXT]: the preliminary set a directory gives, one file name per line (its
// bytes, escaped as tabSeparatedName says).
#include "ToolCommand.h"
#include "ToolProgram.h"
#include "platform/FileNameBytes.h"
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
    if (extension)
        doc->settings().set(StrSetting::gsDop1, *extension);
    if (!scanChosenDirectory(*doc, directory))
        return failure(
            QStringLiteral("%1: the directory cannot be listed").arg(displayedFileName(directory)));
    // The file's own name, from its path: field 1 shows a name that is not UTF-8 decoded.
    QByteArray out;
    const qsizetype prefix = doc->currentDirectory().size();
    for (const QString& path : doc->preliminarySet().column(FieldImageFile))
        out += tabSeparatedName(path.mid(prefix)) + '\n';
    printOut(out);
    return kExitOk;
}

} // namespace
} // namespace lmx::tool
