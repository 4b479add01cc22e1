// facts FILE...: the fact lines the preliminary pane shows for each picture file.
#include "ToolCommand.h"

#include "imaging/FileFacts.h"
#include "imaging/ImageDecoder.h"

#include <QFile>
#include <QFileInfo>

namespace lmx::tool {
namespace {

int runFacts(const QStringList& args);

const ToolCommand kFacts{"facts", "FILE...",
                         "print name, WxHxDb, size in KB and last change of each picture file",
                         runFacts};
const Registration registerFacts(kFacts);

int runFacts(const QStringList& args)
{
    if (args.isEmpty())
        return usageError(kFacts);
    int exitCode = kExitOk;
    for (const QString& path : args) {
        const QFileInfo info(path);
        QFile file(path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            failure(QStringLiteral("%1: cannot read the file").arg(path));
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
        const QString line = info.fileName() + u'\t' + sizeLine + u'\t' +
                             FileFacts::listFileSizeLine(quint64(info.size())) + u'\t' +
                             FileFacts::listDateLine(info.lastModified()) + u'\n';
        printOut(line.toUtf8());
    }
    return exitCode;
}

} // namespace
} // namespace lmx::tool
