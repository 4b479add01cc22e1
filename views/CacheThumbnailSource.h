#pragma once

#include "views/ThumbnailSource.h"

#include <QHash>

namespace lmx {

class ThumbnailCache;

// The program's thumbnail cache seen by the panes.
class CacheThumbnailSource : public ThumbnailSource
{
    Q_OBJECT
public:
    explicit CacheThumbnailSource(ThumbnailCache& cache, QObject* parent = nullptr);

    Thumbnail request(const QString& path, int side) override;
    // Thumbnails of a side that no pane shows any more are stale: they go from the cache.
    void sideInUse(int side) override;
    void sideUnused(int side) override;
    void forget(const QString& path) override;
    void painting() override;
    void makeAhead(int group, quint64 listId, const QStringList& paths, int side,
                   qsizetype startAt) override;

private:
    ThumbnailCache& m_cache;
    QHash<int, int> m_sideUsers;
};

} // namespace lmx
