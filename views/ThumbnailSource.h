#pragma once

#include "imaging/ThumbnailCache.h"

#include <QObject>
#include <QString>

namespace lmx {

// Where the panes get their thumbnails: never blocks, says Pending until the picture is
// decoded and then emits thumbnailReady. The program hands the panes a CacheThumbnailSource;
// tests hand them pictures of their own.
class ThumbnailSource : public QObject
{
    Q_OBJECT
public:
    using Thumbnail = ThumbnailCache::Thumbnail;
    using State = ThumbnailCache::State;

    using QObject::QObject;

    virtual Thumbnail request(const QString& path, int side) = 0;
    // A pane starts or stops drawing its thumbnails at a side (its set's view setting): a
    // source that caches may drop a side that no pane uses any more.
    virtual void sideInUse(int side) { Q_UNUSED(side); }
    virtual void sideUnused(int side) { Q_UNUSED(side); }
    // A file was renamed or replaced: its thumbnails are out of date.
    virtual void forget(const QString& path) { Q_UNUSED(path); }
    // A pane is drawing: work in the background may give way until the frame is done.
    virtual void painting() {}
    // Every picture of a pane's set, to be made ahead of the user (group 0 the preliminary
    // set, 1 the final set); listId names the list, startAt where the user is heading. No
    // paths: the list handed under listId is of no use any more.
    virtual void makeAhead(int group, quint64 listId, const QStringList& paths, int side,
                           qsizetype startAt)
    {
        Q_UNUSED(group);
        Q_UNUSED(listId);
        Q_UNUSED(paths);
        Q_UNUSED(side);
        Q_UNUSED(startAt);
    }

Q_SIGNALS:
    void thumbnailReady(const QString& path, int side);
};

} // namespace lmx
