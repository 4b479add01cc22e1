// duplicates DIR|SET.lmx [--near]: groups of pictures of one content (or, with --near, one
// picture resized, recompressed or converted), one path a line, groups apart by an empty line.
#include "ToolCommand.h"
#include "ToolProgram.h"
#include "document/CLumarexDoc.h"
#include "imaging/PictureHashCache.h"
#include "imaging/SimilarPictures.h"
#include "platform/ImagePath.h"
#include "setops/IdenticalFiles.h"
#include "setops/Scan.h"

#include <QFileInfo>

namespace lmx::tool {
namespace {

int runDuplicates(const QStringList& args);

const ToolCommand kDuplicates{
    "duplicates", "DIR|SET.lmx [--near]",
    "groups of the same picture files among the pictures of DIR or of a set's records, the "
    "largest or oldest first (--near: also resized, recompressed or converted copies)",
    runDuplicates};
const Registration registerDuplicates(kDuplicates);

int runDuplicates(const QStringList& args)
{
    QString source;
    bool near = false;
    for (const QString& arg : args) {
        if (arg == QStringLiteral("--near"))
            near = true;
        else if (source.isEmpty() && !arg.startsWith(QStringLiteral("--")))
            source = arg;
        else
            return usageError(kDuplicates);
    }
    if (source.isEmpty())
        return usageError(kDuplicates);

    ToolProgram program;
    auto doc = program.newDocument();
    QStringList paths;
    if (QFileInfo(source).isDir()) {
        if (!scanChosenDirectory(*doc, source))
            return failure(QStringLiteral("%1: the directory cannot be listed").arg(source));
        paths = doc->preliminarySet().column(FieldImageFile);
    } else {
        if (!doc->OnOpenDocument(source))
            return kExitFailure;
        const QString setFile = QFileInfo(source).absoluteFilePath();
        for (const QString& stored : doc->finalSet().column(FieldImageFile))
            if (!stored.isEmpty())
                paths.append(resolveImagePath(stored, setFile));
    }

    QList<QStringList> groups;
    if (near) {
        PictureHashCache cache;
        groups = findSimilarPictures(paths, {}, &cache);
        cache.save();
    } else {
        groups = findIdenticalFiles(paths);
    }
    QByteArray out;
    for (const QStringList& group : groups) {
        if (!out.isEmpty())
            out += '\n';
        for (const QString& path : group)
            out += path.toUtf8() + '\n';
    }
    printOut(out);
    return kExitOk;
}

} // namespace
} // namespace lmx::tool
