#include "setops/MovedImagesCommand.h"

#include "document/CLumarexDoc.h"
#include "platform/FileByPath.h"
#include "setops/MovedImagesConfirmRequest.h"
#include "setops/MovedImagesSearchRequest.h"
#include "setops/SearchProgressRequest.h"

#include <QDir>
#include <QFileInfo>

namespace lmx {

void FindMovedImages(CLumarexDoc& doc, const KnownFileSize& knownSize)
{
    doc.ui().setWaitCursor(true);
    MovedImageFinder finder(doc);
    doc.ui().setWaitCursor(false);
    if (finder.missing().isEmpty()) {
        doc.ui().notify(moved_images_text::nothingMissing());
        return;
    }

    const CRecordTable& set = doc.finalSet();
    MovedImagesSearchRequest ask;
    for (qsizetype i : finder.missing())
        ask.missing.append({set.field(FieldName, i), set.field(FieldImageFile, i)});
    ask.folder =
        doc.pathName().isEmpty() ? QDir::currentPath() : QFileInfo(doc.pathName()).absolutePath();
    for (;;) {
        if (!doc.ui().runDialog(ask))
            return;
        const std::optional<FileStatus> folder = fileStatus(ask.folder);
        if (folder && folder->isDirectory)
            break;
        doc.ui().notify(MovedImagesSearchRequest::noFolderMessage(ask.folder));
    }
    const QString folder = QDir(ask.folder).absolutePath();

    SearchProgressRequest progress;
    progress.title = moved_images_text::title();
    progress.label = moved_images_text::searching();
    bool walked = false;
    MovedImageSearch search;
    // The sizes come from thumbnail files, one read per record: off the window's thread too.
    progress.run = [&](const SearchProgressRequest::Seen& seen) {
        walked = finder.walk(folder, seen);
        if (walked)
            search = finder.result(knownSize);
    };
    // A cancelled search changes nothing and asks nothing more.
    if (!doc.ui().runDialog(progress) || !walked)
        return;

    MovedImagesConfirmRequest confirm;
    confirm.folder = folder;
    for (const MovedImage& m : search.found)
        confirm.found.append({set.field(FieldName, m.record), m.stored, m.newStored});
    for (qsizetype i : search.ambiguous)
        confirm.ambiguous.append(
            {set.field(FieldName, i), set.field(FieldImageFile, i), search.candidates.value(i)});
    for (qsizetype i : search.unfound)
        confirm.unfound.append({set.field(FieldName, i), set.field(FieldImageFile, i), {}});
    confirm.chosen = QList<bool>(confirm.found.size(), true);
    confirm.picked = QList<int>(confirm.ambiguous.size(), -1);
    if (!doc.ui().runDialog(confirm))
        return;

    QList<MovedImage> chosen;
    for (qsizetype k = 0; k < search.found.size() && k < confirm.chosen.size(); ++k) {
        if (confirm.chosen.at(k))
            chosen.append(search.found.at(k));
    }
    for (qsizetype k = 0; k < search.ambiguous.size() && k < confirm.picked.size(); ++k) {
        const qsizetype record = search.ambiguous.at(k);
        const QStringList files = search.candidates.value(record);
        const int pick = confirm.picked.at(k);
        if (pick < 0 || pick >= files.size())
            continue;
        const QString& file = files.at(pick);
        chosen.append(
            {record, set.field(FieldImageFile, record), file, finder.storedPathFor(file)});
    }
    applyMovedImages(doc, chosen);
}

} // namespace lmx
