#pragma once

#include "views/ThumbnailSource.h"

namespace lmx {

class ThumbnailCache;

// The program's thumbnail cache seen by the panes.
class CacheThumbnailSource : public ThumbnailSource
{
    Q_OBJECT
public:
    explicit CacheThumbnailSource(ThumbnailCache& cache, QObject* parent = nullptr);

    Thumbnail request(const QString& path, int side) override;

private:
    ThumbnailCache& m_cache;
};

} // namespace lmx
