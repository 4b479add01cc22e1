// duplicates DIR|SET.lmx [--near]: groups of pictures of one content (or, with --near, one
// picture resized, recompressed or converted), one path a line, groups apart by an empty line.
#include "ToolCommand.h"
#include "ToolProgram.h"
#include "document/CLumarexDoc.h"
#include "imaging/PictureHashCache.h"
#include "imaging/SimilarPictures.h"
#include "platform/FileNameBytes.h"
#include "platform/ImagePath.h"
#include "setops/IdenticalFiles.h"
#include "setops/Scan.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cstdio>

namespace lmx::tool {
namespace {

int runDuplicates(const QStringList& args);

const ToolCommand kDuplicates{
    "duplicates", "DIR|SET.lmx [--near]",
    "groups of the same picture files among the pictures of DIR or of a set's records, the "
    "largest or oldest first (--near: also resized, recompressed or converted copies)",
    runDuplicates};
const Registration registerDuplicates(kDuplicates);

void note(const QString& text)
{
    const QByteArray bytes = fileNameToBytes(QStringLiteral("lumarex-tool: duplicates: ") + text);
    std::fprintf(stderr, "%s\n", bytes.constData());
}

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

    QList<DuplicateGroup> groups;
    if (near) {
        PictureHashCache cache;
        groups = findSimilarPictures(paths, {}, &cache);
        cache.save();
    } else {
        groups = findIdenticalFiles(paths);
    }
    // A path of several records is one name to the search, and a duplicate in the set.
    QHash<QString, qsizetype> records;
    for (const QString& path : std::as_const(paths))
        ++records[path];
    QSet<QString> grouped;
    for (const DuplicateGroup& group : std::as_const(groups))
        for (const QStringList& names : group)
            for (const QString& name : names)
                grouped.insert(name);
    for (const QString& path : std::as_const(paths))
        if (records.value(path) > 1 && !grouped.contains(path)) {
            groups.append(DuplicateGroup{QStringList{path}});
            grouped.insert(path);
        }

    // Each path once on stdout, for scripts; what a name shares with another on stderr, since
    // taking it away frees no space.
    QByteArray out;
    for (const DuplicateGroup& group : std::as_const(groups)) {
        if (!out.isEmpty())
            out += '\n';
        for (const QStringList& names : group)
            for (const QString& name : names) {
                out += fileNameToBytes(name) + '\n';
                if (name != names.front())
                    note(QStringLiteral("%1: the same file as %2 (hard links): removing one "
                                        "of the names frees no space")
                             .arg(name, names.front()));
                if (records.value(name) > 1)
                    note(QStringLiteral("%1: the file of %2 records of the set")
                             .arg(name)
                             .arg(records.value(name)));
            }
    }
    printOut(out);
    return kExitOk;
}

} // namespace
} // namespace lmx::tool
