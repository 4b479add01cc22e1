// gallery SET.lmx OUTDIR [--title TEXT] [--side N] [--format jpeg|webp]: a static web gallery
// of the set's records.
#include "ToolCommand.h"
#include "ToolProgram.h"

#include "printing/GalleryContent.h"
#include "printing/GalleryWriter.h"

namespace lmx::tool {
namespace {

int runGallery(const QStringList& args);

const ToolCommand kGallery{
    "gallery", "SET.lmx OUTDIR [--title TEXT] [--side N] [--format jpeg|webp]",
    "write a static web gallery of the set into OUTDIR (pictures of at most N pixels a side, "
    "2048 unless given); a second run makes again only the pictures that changed",
    runGallery};
const Registration registerGallery(kGallery);

int runGallery(const QStringList& args)
{
    QStringList files;
    GalleryOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool valued = a == u"--title" || a == u"--side" || a == u"--format";
        if (valued && i + 1 >= args.size())
            return usageError(kGallery);
        if (a == u"--title") {
            options.title = args.at(++i);
        } else if (a == u"--side") {
            bool ok = false;
            options.longestSide = args.at(++i).toInt(&ok);
            if (!ok || options.longestSide < GalleryOptions::kMinLongestSide ||
                options.longestSide > GalleryOptions::kMaxLongestSide)
                return failure(QStringLiteral("--side: a number from %1 to %2")
                                   .arg(GalleryOptions::kMinLongestSide)
                                   .arg(GalleryOptions::kMaxLongestSide));
        } else if (a == u"--format") {
            const QString f = args.at(++i);
            if (f == u"jpeg")
                options.format = GalleryFormat::Jpeg;
            else if (f == u"webp")
                options.format = GalleryFormat::Webp;
            else
                return usageError(kGallery);
            if (!GalleryOptions::canWrite(options.format))
                return failure(QStringLiteral("--format %1: Qt cannot write it here").arg(f));
        } else if (a.startsWith(u"--")) {
            return usageError(kGallery);
        } else {
            files.append(a);
        }
    }
    if (files.size() != 2)
        return usageError(kGallery);
    ToolProgram program;
    auto doc = program.openDocument(files[0]);
    if (!doc)
        return kExitFailure;
    const GalleryContent content =
        GalleryContent::of(doc->settings(), doc->finalSet(), doc->pathName());
    const GalleryOutcome outcome = writeGallery(content, options, files[1]);
    if (outcome.status != GalleryOutcome::Status::Done)
        return failure(outcome.error);
    printOut(QStringLiteral("%1 records, pictures made %2, kept %3, records without a picture %4\n")
                 .arg(content.records.size())
                 .arg(outcome.made)
                 .arg(outcome.kept)
                 .arg(outcome.withoutPicture)
                 .toUtf8());
    return kExitOk;
}

} // namespace
} // namespace lmx::tool
