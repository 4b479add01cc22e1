// relink SET.lmx DIR OUT.lmx: the pictures the set cannot find, looked for under DIR.
#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolProgram.h"

#include "imaging/FreedesktopThumbnails.h"
#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"
#include "setops/MovedImages.h"

#include <QDir>

namespace lmx::tool {
namespace {

int runRelink(const QStringList& args);

const ToolCommand kRelink{
    "relink", "SET.lmx DIR OUT.lmx [--force]",
    "find the set's missing pictures under DIR by name (and size where the thumbnail cache "
    "knows it), rewrite field 13 of those found once; print the changes, then the ambiguous and "
    "the unfound",
    runRelink};
const Registration registerRelink(kRelink);

int runRelink(const QStringList& givenArgs)
{
    const auto [args, force] = splitForceOption(givenArgs);
    if (args.size() != 3 || args.at(0).startsWith(u"--") || args.at(1).startsWith(u"--"))
        return usageError(kRelink);
    const std::optional<FileStatus> folder = fileStatus(args.at(1));
    if (!folder || !folder->isDirectory)
        return failure(QStringLiteral("%1: not a directory").arg(displayedFileName(args.at(1))));
    ToolProgram program;
    auto doc = program.openDocument(args.at(0));
    if (!doc)
        return kExitFailure;
    const FreedesktopThumbnails thumbnails;
    const MovedImageSearch search =
        findMovedImages(*doc, QDir(args.at(1)).absolutePath(), [&thumbnails](const QString& path) {
            return thumbnails.recordedFileSize(path);
        });
    applyMovedImages(*doc, search.found);

    QByteArray out;
    for (const MovedImage& m : search.found)
        out += (m.stored + QStringLiteral("\t-> ") + m.newStored + u'\n').toUtf8();
    const CRecordTable& set = doc->finalSet();
    for (qsizetype i : search.ambiguous)
        out += (QStringLiteral("ambiguous\t") + set.field(FieldImageFile, i) + u'\n').toUtf8();
    for (qsizetype i : search.unfound)
        out += (QStringLiteral("not found\t") + set.field(FieldImageFile, i) + u'\n').toUtf8();
    printOut(out);
    return writeSetFile(*doc, args.at(2), force);
}

} // namespace
} // namespace lmx::tool
