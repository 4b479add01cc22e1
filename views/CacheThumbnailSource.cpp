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

} // namespace lmx
