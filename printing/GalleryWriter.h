#pragma once

#include "printing/GalleryContent.h"
#include "printing/GalleryOptions.h"

#include <QString>

#include <functional>

namespace lmx {

struct GalleryOutcome
{
    enum class Status { Done, Cancelled, Failed };
    Status status = Status::Failed;
    QString error;                // for Failed: "<path>: <reason>"
    qsizetype made = 0;           // pictures decoded and written in this run
    qsizetype kept = 0;           // pictures of an earlier run still current
    qsizetype withoutPicture = 0; // records shown without one (none named, or undecodable)
};

// `progress(done, total)` counts the pictures to make; called from any thread, one call at a
// time; false cancels.
using GalleryProgress = std::function<bool(qsizetype done, qsizetype total)>;

// Writes a static web gallery of `content` into `folder` (made when missing): index.html,
// pages/N.html, the pictures in images/ and thumbs/, the script and the style sheet. Pictures
// are made on every core within a memory budget; those an earlier run made from the same file
// with the same options are kept. Every file is replaced whole. The pages are written only
// after every picture is made and the index last, so a cancelled or failed run leaves the
// gallery of the run before it (its pictures possibly newer) and never a page that points at
// nothing. What a finished run no longer shows is removed.
GalleryOutcome writeGallery(const GalleryContent& content, const GalleryOptions& options,
                            const QString& folder, const GalleryProgress& progress = {});

} // namespace lmx
