// fill-metadata SET.lmx --field N --source NAME [--clear] OUT.lmx: a field from the pictures'
// own metadata.
#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolProgram.h"

#include "imaging/PictureMetadataReader.h"
#include "setops/FillFromMetadata.h"

namespace lmx::tool {
namespace {

int runFillMetadata(const QStringList& args);

const ToolCommand kFillMetadata{
    "fill-metadata",
    "SET.lmx --field 1-12 --source date|datetime|camera|lens|exposure|gps|title|keywords "
    "[--clear] [--force] OUT.lmx",
    "fill a field from the pictures' EXIF, XMP and IPTC metadata; pictures without it keep "
    "the value (emptied with --clear), unreadable ones always keep it; print what was filled",
    runFillMetadata};
const Registration registerFillMetadata(kFillMetadata);

int runFillMetadata(const QStringList& args)
{
    QStringList positional;
    std::optional<int> field;
    std::optional<MetadataSource> source;
    bool clear = false;
    bool force = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == u"--field" && hasValue && !field) {
            bool ok = false;
            const int n = args.at(++i).toInt(&ok);
            if (!ok || n < 1 || n > kFieldCount - 1)
                return usageError(kFillMetadata);
            field = n - 1;
        } else if (a == u"--source" && hasValue && !source) {
            source = metadataSourceFromName(args.at(++i));
            if (!source)
                return usageError(kFillMetadata);
        } else if (a == u"--clear") {
            clear = true;
        } else if (a == u"--force") {
            force = true;
        } else if (a.startsWith(u"--")) {
            return usageError(kFillMetadata);
        } else {
            positional.append(a);
        }
    }
    if (positional.size() != 2 || !field || !source)
        return usageError(kFillMetadata);
    ToolProgram program;
    auto doc = program.openDocument(positional.at(0));
    if (!doc)
        return kExitFailure;
    const std::optional<MetadataFillResult> result = fillFieldFromMetadata(
        *doc, {*field, *source, clear},
        [](const QString& path) { return readPictureMetadata(path); }, false);
    if (!result)
        return failure(QStringLiteral("the field cannot be filled"));
    printOut(QStringLiteral("filled %1 of %2 records, %3 without such metadata, %4 unreadable, "
                            "%5 changed\n")
                 .arg(result->filled)
                 .arg(result->records)
                 .arg(result->missing)
                 .arg(result->unreadable)
                 .arg(result->changed)
                 .toUtf8());
    return writeSetFile(*doc, positional.at(1), force);
}

} // namespace
} // namespace lmx::tool
