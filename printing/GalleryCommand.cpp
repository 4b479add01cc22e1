#include "printing/GalleryCommand.h"

#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "platform/FileByPath.h"
#include "printing/GalleryContent.h"
#include "printing/GalleryManifest.h"
#include "printing/GalleryRequest.h"
#include "printing/GalleryWriter.h"
#include "setops/SearchProgressRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <array>

namespace lmx {

namespace {

QString suggestedFolder(const CLumarexDoc& doc)
{
    if (doc.pathName().isEmpty())
        return {};
    const QFileInfo set(doc.pathName());
    return QDir(set.absolutePath()).filePath(set.completeBaseName() + QStringLiteral("-gallery"));
}

// An index.html the program did not write is the user's page: replaced only when confirmed.
bool mayWriteInto(IUserInterface& ui, const QString& folder)
{
    const QDir dir(folder);
    if (!pathExists(dir.filePath(QStringLiteral("index.html"))) ||
        pathExists(dir.filePath(GalleryManifest::fileName())))
        return true;
    return ui.ask(gallery_text::notAGallery(QDir::toNativeSeparators(folder)),
                  Buttons::YesNoDefaultNo, MessageIcon::Question) == Answer::Yes;
}

} // namespace

bool CreateWebGallery(CLumarexDoc& doc)
{
    IUserInterface& ui = doc.ui();
    const GalleryContent content =
        GalleryContent::of(doc.settings(), doc.finalSet(), doc.pathName());

    GalleryRequest request;
    request.folder = suggestedFolder(doc);
    request.title = content.title;
    request.webpAvailable = GalleryOptions::canWrite(GalleryFormat::Webp);
    request.records = content.records.size();
    for (;;) {
        if (!ui.runDialog(request))
            return false;
        if (request.folder.trimmed().isEmpty()) {
            ui.notify(gallery_text::noFolder());
            continue;
        }
        if (mayWriteInto(ui, request.folder))
            break;
    }

    GalleryOptions options;
    options.title = request.title;
    options.longestSide = std::clamp(request.longestSide, GalleryOptions::kMinLongestSide,
                                     GalleryOptions::kMaxLongestSide);
    options.format = request.webpAvailable ? request.format : GalleryFormat::Jpeg;
    const QString folder = request.folder;

    QSet<QString> files;
    for (const GalleryContent::Record& r : content.records)
        if (!r.picture.isEmpty())
            files.insert(r.picture);
    const qsizetype pictures = files.size();

    SearchProgressRequest progress;
    progress.title = gallery_text::title();
    progress.label = gallery_text::making(pictures);
    GalleryOutcome outcome;
    progress.run = [&](const SearchProgressRequest::Seen& seen) {
        outcome = writeGallery(content, options, folder, [&](qsizetype done, qsizetype total) {
            // Pictures an earlier run made count as ready from the start.
            return seen(pictures - total + done);
        });
    };
    const bool finished = ui.runDialog(progress);
    if (outcome.status == GalleryOutcome::Status::Failed) {
        ui.notify(gallery_text::failed(outcome.error));
        return false;
    }
    if (!finished || outcome.status == GalleryOutcome::Status::Cancelled) {
        ui.showOutcome(gallery_text::cancelled());
        return false;
    }
    ui.showOutcome(
        gallery_text::done(QDir::toNativeSeparators(folder), content.records.size(), outcome.made));
    return true;
}

std::span<const CommandEntry<CLumarexDoc>> galleryCommands()
{
    using E = CommandEntry<CLumarexDoc>;
    static constexpr std::array table{
        E{cmd::MakeWebGallery, [](CLumarexDoc& doc, int) { CreateWebGallery(doc); },
          [](const CLumarexDoc& doc) { return !doc.finalSet().isEmpty(); },
          "CLumarexDoc::OnMakeWebGallery"},
    };
    return table;
}

} // namespace lmx
