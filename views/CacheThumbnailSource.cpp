#include "views/CacheThumbnailSource.h"

#include "imaging/ThumbnailCache.h"

namespace lmx {

CacheThumbnailSource::CacheThumbnailSource(ThumbnailCache& cache, QObject* parent)
    : ThumbnailSource(parent), m_cache(cache)
{
    connect(&m_cache, &ThumbnailCache::thumbnailReady, this, &ThumbnailSource::thumbnailReady);
}

ThumbnailSource::Thumbnail CacheThumbnailSource::request(const QString& path, int side)
{
    return m_cache.request(path, side);
}

void CacheThumbnailSource::sideInUse(int side)
{
    ++m_sideUsers[side];
}

// Pairs with sideInUse(): with two users of side 100 the first call leaves a count of 1 and the
// second drops the side.
void CacheThumbnailSource::sideUnused(int side)
{
    auto it = m_sideUsers.find(side);
    if (it == m_sideUsers.end())
        return;
    if (--it.value() > 0)
        return;
    m_sideUsers.erase(it);
    m_cache.dropSide(side);
}

void CacheThumbnailSource::forget(const QString& path)
{
    m_cache.invalidate(path);
}

void CacheThumbnailSource::painting()
{
    m_cache.holdAheadForFrame();
}

void CacheThumbnailSource::makeAhead(int group, quint64 listId, const QStringList& paths, int side,
                                     qsizetype startAt)
{
    m_cache.prefetch(group, listId, paths, side, startAt);
}

} // namespace lmx
