#pragma once

#include "imaging/PerceptualHash.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

namespace lmx {

// The likeness of pictures already looked at, kept beside the desktop's thumbnail cache
// (thumbnails/lumarex-likeness.bin), so that a second search for near duplicates reads only
// the pictures that changed. An entry holds while the file keeps its size and modification
// time. The file is the program's own, but read as untrusted all the same: a damaged one is
// taken for empty.
class PictureHashCache
{
public:
    // The default place: $XDG_CACHE_HOME/thumbnails/lumarex-likeness.bin.
    PictureHashCache();
    explicit PictureHashCache(QString file);

    // The signature of `path` as it is now, from the cache or decoded; thread-safe.
    std::optional<PictureSignature> signatureOf(const QString& path);
    // The same for a file just looked at: `now` as regularFileFacts gave it.
    std::optional<PictureSignature> signatureOf(const QString& path, const RegularFileFacts& now);
    // Writes what changed; the file is replaced whole or left as it was.
    bool save();

    qsizetype size() const;
    static constexpr qsizetype kMaxEntries = 500000;

private:
    struct Entry
    {
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds since the epoch
        PictureSignature signature;
    };
    void load();

    QString m_file;
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    bool m_changed = false;
};

} // namespace lmx
