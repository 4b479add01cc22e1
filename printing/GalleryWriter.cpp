#include "printing/GalleryWriter.h"

#include "imaging/DecodeBudget.h"
#include "platform/AtomicFile.h"
#include "platform/FileByPath.h"
#include "platform/ParallelFor.h"
#include "platform/RegularFile.h"
#include "printing/GalleryHtml.h"
#include "printing/GalleryManifest.h"
#include "printing/GalleryPictureMaker.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringBuilder>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace lmx {

namespace {

// The pictures being made at once may hold this much together: as much as one decode of the
// program may hold, and room for every core with photographs of today's cameras.
constexpr qint64 kBudgetBytes = 1LL << 30;

struct Job
{
    QString source;
    QString id;
    GalleryManifest::Entry state; // the file as it is now
};

// A page that a second run makes again is mostly the page already there: left as it is, the
// folder is not written through for nothing.
enum class Sync { Now, WithTheOthers };

bool writeFile(const QString& path, const QByteArray& bytes, QString* error, Sync sync = Sync::Now)
{
    if (const auto status = fileStatus(path);
        status && status->isFile && status->size == bytes.size()) {
        const RegularFileRead old = readRegularFile(path, bytes.size());
        if (old.ok() && old.bytes == bytes)
            return true;
    }
    AtomicFile file(path);
    file.setSweep(AtomicFile::Sweep::OncePerDirectory);
    file.setDeferredSync(sync == Sync::WithTheOthers);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    *error = path % u": "_s % file.errorString();
    return false;
}

// The files written with their sync deferred reach the disk before anything names them.
bool syncFolder(const QString& folder, QString* error)
{
    int errorNumber = 0;
    if (AtomicFile::syncFileSystem(folder, &errorNumber))
        return true;
    *error = folder % u": "_s % qt_error_string(errorNumber);
    return false;
}

QByteArray resource(const QString& name)
{
    QFile file(u":/gallery/"_s % name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Removes the files of pictures and pages that the gallery no longer shows; only names of the
// forms this writer gives.
void removeLeftovers(const QString& folder, const QSet<QString>& pictureFiles, qsizetype pages)
{
    static const QRegularExpression picture(u"^[0-9a-f]{24}(-[sl])?\\.(jpg|webp)$"_s);
    static const QRegularExpression page(u"^([1-9][0-9]{0,8})\\.html$"_s);
    const QDir dir(folder);
    for (const QString& sub : {u"images"_s, u"thumbs"_s}) {
        QDir d(dir.filePath(sub));
        for (const QString& name : d.entryList(QDir::Files))
            if (picture.match(name).hasMatch() && !pictureFiles.contains(sub % u'/' % name))
                d.remove(name);
    }
    QDir d(dir.filePath(u"pages"_s));
    for (const QString& name : d.entryList(QDir::Files)) {
        const auto m = page.match(name);
        if (m.hasMatch() && m.captured(1).toLongLong() > pages)
            d.remove(name);
    }
}

} // namespace

GalleryOutcome writeGallery(const GalleryContent& content, const GalleryOptions& options,
                            const QString& folder, const GalleryProgress& progress)
{
    GalleryOutcome outcome;
    const QDir dir(folder);
    for (const QString& sub : {u"pages"_s, u"images"_s, u"thumbs"_s})
        if (!dir.mkpath(sub)) {
            outcome.error = dir.filePath(sub) % u": "_s % qt_error_string(errno);
            return outcome;
        }

    const GalleryPictureMaker maker(options, folder);
    const GalleryManifest old = GalleryManifest::read(folder);
    GalleryManifest manifest;
    // The pictures of the records, each file once.
    QHash<QString, QString> idOf; // source -> id
    QSet<QString> ids;            // one file may be named in more than one way
    std::vector<Job> jobs;
    for (const GalleryContent::Record& r : content.records) {
        if (r.picture.isEmpty() || idOf.contains(r.picture))
            continue;
        const QString id = GalleryPictureMaker::pictureId(r.picture);
        idOf.insert(r.picture, id);
        if (ids.contains(id))
            continue;
        ids.insert(id);
        GalleryManifest::Entry now = maker.currentState(r.picture);
        const auto before = old.entries.constFind(id);
        if (before != old.entries.cend() && maker.isCurrent(*before, now, id)) {
            manifest.entries.insert(id, *before);
            outcome.kept += before->ok ? 1 : 0;
        } else {
            jobs.push_back({r.picture, id, std::move(now)});
        }
    }

    std::vector<std::optional<GalleryManifest::Entry>> made(jobs.size());
    std::atomic<bool> stop{false};
    // The user's answer, kept apart from `stop`: a Cancel while the last pictures are made is
    // a Cancel still.
    std::atomic<bool> cancelled{false};
    std::mutex reporting;
    qsizetype done = 0;
    QString firstError;
    DecodeBudget budget(kBudgetBytes);
    const qsizetype total = qsizetype(jobs.size());
    if (progress && !progress(0, total))
        cancelled = stop = true;
    parallelFor(
        total,
        [&](qsizetype i) {
            const Job& job = jobs[size_t(i)];
            const qint64 bytes = maker.peakBytes(job.source);
            if (!budget.reserve(bytes))
                return;
            QString error;
            made[size_t(i)] = maker.make(job.source, job.id, job.state, &error);
            budget.release(bytes);
            const std::scoped_lock lock(reporting);
            if (!made[size_t(i)]) {
                if (firstError.isEmpty())
                    firstError = error;
                stop = true;
                return;
            }
            ++done;
            if (progress && !progress(done, total))
                cancelled = stop = true;
        },
        [&] { return stop.load(); });

    qsizetype ended = 0;
    for (size_t i = 0; i < jobs.size(); ++i)
        if (made[i]) {
            manifest.entries.insert(jobs[i].id, *made[i]);
            outcome.made += made[i]->ok ? 1 : 0;
            ++ended;
        }
    const bool finished = ended == total && !cancelled;
    if (!finished) {
        // What this run did not get to stays as the run before made it, for the next run.
        for (auto it = old.entries.cbegin(); it != old.entries.cend(); ++it)
            if (!manifest.entries.contains(it.key()))
                manifest.entries.insert(it.key(), it.value());
    }
    QString error;
    // The manifest names only pictures on the disk, also after a failure or a Cancel.
    const bool synced = ended == 0 || syncFolder(folder, &error);
    if (!synced && firstError.isEmpty())
        firstError = error;
    if (synced && !manifest.write(folder, &error) && firstError.isEmpty())
        firstError = dir.filePath(GalleryManifest::fileName()) % u": "_s % error;
    if (!firstError.isEmpty()) {
        outcome.error = firstError;
        return outcome;
    }
    if (!finished) {
        outcome.status = GalleryOutcome::Status::Cancelled;
        return outcome;
    }

    QList<GalleryPicture> pictures;
    pictures.reserve(content.records.size());
    QSet<QString> pictureFiles;
    for (qsizetype i = 0; i < content.records.size(); ++i) {
        GalleryPicture p;
        p.page = galleryPageName(i);
        const QString& source = content.records.at(i).picture;
        if (!source.isEmpty()) {
            const QString id = idOf.value(source);
            const GalleryManifest::Entry e = manifest.entries.value(id);
            if (e.ok) {
                p.full = maker.fullName(id);
                p.small = maker.smallName(id);
                p.large = maker.largeName(id);
                p.fullSize = e.full;
                p.smallSize = e.small;
                p.largeSize = e.large;
                pictureFiles << p.full << p.small << p.large;
            }
        }
        if (!p.ok())
            ++outcome.withoutPicture;
        pictures.append(p);
    }

    const QString title = options.title.isEmpty() ? content.title : options.title;
    if (!writeFile(dir.filePath(u"gallery.css"_s), resource(u"gallery.css"_s), &error,
                   Sync::WithTheOthers) ||
        !writeFile(dir.filePath(u"gallery.js"_s), resource(u"gallery.js"_s), &error,
                   Sync::WithTheOthers)) {
        outcome.error = error;
        return outcome;
    }
    parallelFor(
        content.records.size(),
        [&](qsizetype i) {
            QString pageError;
            if (writeFile(dir.filePath(pictures.at(i).page),
                          galleryPicturePage(content, title, pictures, i), &pageError,
                          Sync::WithTheOthers))
                return;
            const std::scoped_lock lock(reporting);
            if (outcome.error.isEmpty())
                outcome.error = pageError;
            stop = true;
        },
        [&] {
            if (stop.load() || !progress)
                return stop.load();
            const std::scoped_lock lock(reporting);
            if (!progress(total, total))
                cancelled = stop = true;
            return stop.load();
        });
    if (!outcome.error.isEmpty())
        return outcome;
    if (cancelled) {
        outcome.status = GalleryOutcome::Status::Cancelled;
        return outcome;
    }
    if (!syncFolder(folder, &error) ||
        !writeFile(dir.filePath(u"index.html"_s), galleryIndexPage(content, title, pictures),
                   &error)) {
        outcome.error = error;
        return outcome;
    }
    removeLeftovers(folder, pictureFiles, content.records.size());
    outcome.status = GalleryOutcome::Status::Done;
    return outcome;
}

} // namespace lmx
