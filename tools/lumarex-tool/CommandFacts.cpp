// facts FILE... | facts --set SET.lmx: the fact lines the preliminary pane shows for each
// picture file, or for the picture of each record of a set as the program finds it.
#include "ToolCommand.h"
#include "ToolProgram.h"

#include "imaging/FileFacts.h"
#include "imaging/ImageDecoder.h"
#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"
#include "platform/ImagePath.h"

#include <QFile>
#include <QFileInfo>

namespace lmx::tool {
namespace {

int runFacts(const QStringList& args);

const ToolCommand kFacts{"facts", "FILE... | --set SET.lmx",
                         "print name, WxHxDb, size in KB and last change of each picture file "
                         "(or of each record's picture)",
                         runFacts};
const Registration registerFacts(kFacts);

int runFacts(const QStringList& args)
{
    if (args.isEmpty())
        return usageError(kFacts);
    QStringList paths = args;
    if (args.first() == u"--set") {
        if (args.size() != 2)
            return usageError(kFacts);
        ToolProgram program;
        const auto doc = program.openDocument(args.at(1));
        if (!doc)
            return kExitFailure;
        paths.clear();
        const CRecordTable& set = doc->finalSet();
        for (qsizetype i = 0; i < set.recordCount(); ++i)
            paths.append(resolveImagePath(set.field(FieldImageFile, i), doc->pathName()));
    } else if (args.first().startsWith(u"--")) {
        return usageError(kFacts);
    }
    int exitCode = kExitOk;
    for (const QString& path : paths) {
        const std::optional<FileStatus> info = fileStatus(path);
        QFile file;
        if (!info || !info->isFile || !openForReading(file, path)) {
            failure(QStringLiteral("%1: cannot read the file").arg(displayedFileName(path)));
            exitCode = kExitFailure;
            continue;
        }
        file.close();
        const ImageDecoder::Result decoded = ImageDecoder::decodeFile(path);
        const QString sizeLine =
            decoded.ok()
                ? FileFacts::listSizeLine(decoded.fullSize.width(), decoded.fullSize.height(),
                                          FileFacts::shownDepth(path, decoded.depth))
                : QStringLiteral("-");
        const QString facts = sizeLine + u'\t' + FileFacts::listFileSizeLine(quint64(info->size)) +
                              u'\t' + FileFacts::listDateLine(info->lastModified) + u'\n';
        printOut(tabSeparatedName(QFileInfo(path).fileName()) + '\t' + facts.toUtf8());
    }
    return exitCode;
}

} // namespace
} // namespace lmx::tool
