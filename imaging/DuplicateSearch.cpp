#include "imaging/DuplicateSearch.h"

#include "imaging/ImageDecoder.h"
#include "imaging/PictureHashCache.h"
#include "imaging/SimilarPictures.h"
#include "platform/ImagePath.h"
#include "platform/ParallelFor.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <atomic>
#include <mutex>

namespace lmx {

namespace {

struct Files
{
    QStringList paths;               // each file once, in the order of its first record
    QList<QList<qsizetype>> records; // the records of each file
    QHash<QString, qsizetype> index; // path -> position in `paths`
};

Files filesOf(const DuplicateSearchInput& input)
{
    Files files;
    for (qsizetype i = 0; i < input.stored.size(); ++i) {
        const QString& stored = input.stored.at(i);
        if (stored.isEmpty())
            continue;
        const QString path = QDir::cleanPath(
            QFileInfo(input.resolve ? resolveImagePath(stored, input.setFile) : stored)
                .absoluteFilePath());
        auto it = files.index.constFind(path);
        if (it == files.index.cend()) {
            it = files.index.insert(path, files.paths.size());
            files.paths.append(path);
            files.records.append(QList<qsizetype>());
        }
        files.records[it.value()].append(i);
    }
    return files;
}

struct Facts
{
    qint64 bytes = -1;
    QDateTime modified;
    QSize pixels;
    QImage thumbnail;
};

} // namespace

std::optional<QList<QList<DuplicatesRequest::Entry>>>
searchDuplicates(const DuplicateSearchInput& input, const FileProgress& progress)
{
    const Files files = filesOf(input);
    std::atomic<bool> cancelled{false};
    const auto reported = [&](qsizetype done, qsizetype total) {
        if (progress && !progress(done, total))
            cancelled = true;
        return !cancelled.load();
    };
    QList<DuplicateGroup> found;
    if (input.near) {
        // Beside the thumbnails: a second search decodes only the pictures that changed.
        PictureHashCache cache;
        found = findSimilarPictures(files.paths, reported, &cache);
        cache.save();
    } else {
        found = findIdenticalFiles(files.paths, reported);
    }
    if (cancelled)
        return std::nullopt;
    // A file given by several records is a duplicate in the set whatever the search says.
    QSet<QString> grouped;
    for (const DuplicateGroup& group : std::as_const(found))
        for (const QStringList& names : group)
            for (const QString& path : names)
                grouped.insert(path);
    for (qsizetype k = 0; k < files.paths.size(); ++k)
        if (files.records.at(k).size() > 1 && !grouped.contains(files.paths.at(k)))
            found.append(DuplicateGroup{QStringList{files.paths.at(k)}});

    // Each file looked at and decoded once, by its first name.
    QStringList shown;
    for (const DuplicateGroup& group : std::as_const(found))
        for (const QStringList& names : group)
            shown.append(names.front());
    std::vector<Facts> facts(size_t(shown.size()));
    std::mutex reporting;
    const qsizetype total = files.paths.size();
    parallelFor(
        shown.size(),
        [&](qsizetype i) {
            const QString& path = shown.at(i);
            const QFileInfo info(path);
            Facts& f = facts[size_t(i)];
            if (info.isFile()) {
                f.bytes = info.size();
                f.modified = info.lastModified();
                ImageDecoder::Result decoded = ImageDecoder::decodeFile(
                    path, DuplicatesRequest::kThumbnailSide, ImageDecoder::kThumbnailBudgetBytes);
                if (decoded.ok()) {
                    f.pixels = decoded.fullSize;
                    if (i < DuplicatesRequest::kMaxThumbnails)
                        f.thumbnail = std::move(decoded.image);
                }
            }
            const std::scoped_lock lock(reporting);
            reported(total, total);
        },
        [&] { return cancelled.load(); });
    if (cancelled)
        return std::nullopt;

    QList<QList<DuplicatesRequest::Entry>> groups;
    qsizetype at = 0;
    for (const DuplicateGroup& group : std::as_const(found)) {
        QList<DuplicatesRequest::Entry> entries;
        for (int file = 0; file < group.size(); ++file) {
            const Facts& f = facts[size_t(at++)];
            for (const QString& path : group.at(file))
                for (qsizetype record : files.records.at(files.index.value(path))) {
                    DuplicatesRequest::Entry e;
                    e.name = input.names.value(record);
                    e.path = path;
                    e.record = record;
                    e.bytes = f.bytes;
                    e.modified = f.modified;
                    e.pixels = f.pixels;
                    e.thumbnail = f.thumbnail;
                    e.marked = !entries.isEmpty();
                    e.file = file;
                    entries.append(std::move(e));
                }
        }
        groups.append(std::move(entries));
    }
    return groups;
}

} // namespace lmx
