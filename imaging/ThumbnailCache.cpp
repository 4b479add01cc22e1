#include "imaging/ThumbnailCache.h"

#include "imaging/FitIntoSquare.h"
#include "imaging/FreedesktopThumbnails.h"
#include "imaging/ImageDecoder.h"

#include <QCache>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <deque>

namespace lmx {
namespace {

struct FileStamp
{
    qint64 size = -1;
    qint64 mtimeMs = 0;
    bool operator==(const FileStamp&) const = default;
};

struct Entry
{
    FileStamp stamp;
    ThumbnailCache::Thumbnail thumbnail;
};

// Rows scrolled past long ago are not worth decoding: at most this many requests wait.
constexpr qsizetype kMaxPending = 256;

QString keyOf(const QString& path, int side)
{
    return QString::number(side) + u'|' + path;
}

QSize fittedSize(QSize full, int side)
{
    const QRect r = FitIntoSquare(full.width(), full.height(), side, 0, 0);
    return QSize(std::max(1, r.width()), std::max(1, r.height()));
}

QImage reduceTo(const QImage& image, QSize target)
{
    if (image.size() == target)
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The depth rule needs only the header; a JPEG's frame header follows its Exif block.
int depthFromHeader(const QString& path, ImageFormat* format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray head = file.read(256 * 1024);
    *format = sniffImageFormat(QByteArrayView(head).first(std::min<qsizetype>(head.size(), 64)));
    int depth = storedDepth(head, *format);
    if (depth < 0 && head.size() == 256 * 1024) {
        head += file.readAll();
        depth = storedDepth(head, *format);
    }
    return depth;
}

struct Outcome
{
    ThumbnailCache::Thumbnail thumbnail;
};

Outcome produce(const QString& path, int side, const QDateTime& mtime, qint64 size,
                const FreedesktopThumbnails* shared)
{
    Outcome out;
    out.thumbnail.state = ThumbnailCache::State::Failed;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString flavour = shared ? FreedesktopThumbnails::flavourFor(side) : QString();

    if (!flavour.isEmpty()) {
        const FreedesktopThumbnails::Found found = shared->find(absolute, mtime, side);
        if (!found.image.isNull() && found.originalSize.isValid()) {
            ImageFormat format = ImageFormat::Unknown;
            const int depth = depthFromHeader(path, &format);
            if (depth >= 0) {
                QSize original = found.originalSize;
                // Some writers record the stored size of a turned photograph.
                const bool thumbPortrait = found.image.height() > found.image.width();
                const bool originalPortrait = original.height() > original.width();
                if (thumbPortrait != originalPortrait &&
                    found.image.width() != found.image.height())
                    original.transpose();
                out.thumbnail.state = ThumbnailCache::State::Ready;
                out.thumbnail.fullSize = original;
                out.thumbnail.depth = depth;
                out.thumbnail.image = reduceTo(found.image, fittedSize(original, side))
                                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                return out;
            }
        }
    }

    const int flavourSide = FreedesktopThumbnails::flavourSide(flavour);
    const int decodeSide = std::max(side, flavourSide);
    ImageDecoder::Result decoded =
        ImageDecoder::decodeFile(path, decodeSide, ImageDecoder::kThumbnailBudgetBytes);
    if (!decoded.ok())
        return out;
    if (!flavour.isEmpty()) {
        // Shared thumbnails follow the desktop's exact proportions, not the panes' fit rule.
        QSize sharedSize = decoded.fullSize;
        if (sharedSize.width() > flavourSide || sharedSize.height() > flavourSide)
            sharedSize = sharedSize.scaled(flavourSide, flavourSide, Qt::KeepAspectRatio);
        shared->store(flavour, absolute, mtime, size, decoded.fullSize,
                      reduceTo(decoded.image, sharedSize.expandedTo(QSize(1, 1))));
    }
    out.thumbnail.state = ThumbnailCache::State::Ready;
    out.thumbnail.fullSize = decoded.fullSize;
    out.thumbnail.depth = decoded.depth;
    out.thumbnail.image = reduceTo(decoded.image, fittedSize(decoded.fullSize, side));
    return out;
}

} // namespace

struct ThumbnailCache::Impl
{
    Options options;
    std::unique_ptr<FreedesktopThumbnails> shared;
    QThreadPool pool;
    QCache<QString, Entry> done; // cost in KiB
    struct Pending
    {
        FileStamp stamp;
        quint64 ticket = 0;
        std::shared_ptr<std::atomic_bool> cancelled;
    };
    QHash<QString, Pending> pending;
    // Requests in the order they came, to give up the oldest when scrolling runs ahead.
    std::deque<std::pair<QString, quint64>> order;
    quint64 nextTicket = 1;
    int nextPriority = 0;

    bool isPending(const QString& key, quint64 ticket) const
    {
        auto it = pending.find(key);
        return it != pending.end() && it->ticket == ticket;
    }
    void trim()
    {
        while (!order.empty() && !isPending(order.front().first, order.front().second))
            order.pop_front();
        while (pending.size() > kMaxPending && !order.empty()) {
            const auto [key, ticket] = order.front();
            order.pop_front();
            auto it = pending.find(key);
            if (it != pending.end() && it->ticket == ticket) {
                it->cancelled->store(true);
                pending.erase(it);
            }
        }
    }
};

ThumbnailCache::ThumbnailCache(QObject* parent) : ThumbnailCache(Options(), parent) {}

ThumbnailCache::ThumbnailCache(const Options& options, QObject* parent)
    : QObject(parent), m_impl(std::make_unique<Impl>())
{
    m_impl->options = options;
    if (options.useFreedesktopCache)
        m_impl->shared = std::make_unique<FreedesktopThumbnails>(options.freedesktopRoot);
    m_impl->pool.setMaxThreadCount(std::max(1, options.workers));
    m_impl->done.setMaxCost(int(std::clamp<qint64>(options.memoryBudgetBytes / 1024, 1, INT_MAX)));
}

ThumbnailCache::~ThumbnailCache()
{
    m_impl->pool.clear();
    m_impl->pool.waitForDone();
}

ThumbnailCache::Thumbnail ThumbnailCache::request(const QString& path, int side)
{
    if (path.isEmpty() || side <= 0)
        return {State::Failed, {}, {}, 0};
    const QFileInfo info(path);
    if (!info.isFile())
        return {State::Failed, {}, {}, 0};
    const QDateTime mtime = info.lastModified();
    const FileStamp stamp{info.size(), mtime.toMSecsSinceEpoch()};
    const QString key = keyOf(path, side);

    if (Entry* entry = m_impl->done.object(key)) {
        if (entry->stamp == stamp)
            return entry->thumbnail;
        m_impl->done.remove(key);
    }
    auto pendingIt = m_impl->pending.find(key);
    if (pendingIt != m_impl->pending.end() && pendingIt->stamp == stamp)
        return {};
    if (pendingIt != m_impl->pending.end())
        pendingIt->cancelled->store(true);

    const quint64 ticket = m_impl->nextTicket++;
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_impl->pending.insert(key, {stamp, ticket, cancelled});
    m_impl->order.emplace_back(key, ticket);
    m_impl->trim();
    const FreedesktopThumbnails* shared = m_impl->shared.get();
    QPointer<ThumbnailCache> self(this);
    const qint64 size = info.size();
    // Later requests first: they are the rows on screen now.
    m_impl->pool.start(
        [self, path, side, mtime, size, shared, stamp, ticket, key, cancelled] {
            if (cancelled->load())
                return;
            Outcome out = produce(path, side, mtime, size, shared);
            QMetaObject::invokeMethod(
                self.data(),
                [self, path, side, stamp, ticket, key, out = std::move(out)]() mutable {
                    if (!self)
                        return;
                    Impl& impl = *self->m_impl;
                    auto it = impl.pending.find(key);
                    if (it == impl.pending.end() || it->ticket != ticket)
                        return; // invalidated, cleared or given up meanwhile
                    impl.pending.erase(it);
                    auto* entry = new Entry{stamp, std::move(out.thumbnail)};
                    const qsizetype bytes = entry->thumbnail.image.sizeInBytes();
                    impl.done.insert(key, entry, int(std::max<qsizetype>(1, bytes / 1024)));
                    Q_EMIT self->thumbnailReady(path, side);
                },
                Qt::QueuedConnection);
        },
        ++m_impl->nextPriority);
    return {};
}

void ThumbnailCache::invalidate(const QString& path)
{
    const QString suffix = u'|' + path;
    const QList<QString> keys = m_impl->done.keys();
    for (const QString& key : keys) {
        if (key.endsWith(suffix) && key.size() - suffix.size() == key.indexOf(u'|'))
            m_impl->done.remove(key);
    }
    for (auto it = m_impl->pending.begin(); it != m_impl->pending.end();) {
        if (it.key().endsWith(suffix) &&
            it.key().size() - suffix.size() == it.key().indexOf(u'|')) {
            it->cancelled->store(true);
            it = m_impl->pending.erase(it);
        } else
            ++it;
    }
}

void ThumbnailCache::clear()
{
    m_impl->pool.clear();
    for (const Impl::Pending& p : std::as_const(m_impl->pending))
        p.cancelled->store(true);
    m_impl->pending.clear();
    m_impl->order.clear();
    m_impl->done.clear();
}

void ThumbnailCache::dropSide(int side)
{
    const QString prefix = QString::number(side) + u'|';
    const QList<QString> keys = m_impl->done.keys();
    for (const QString& key : keys) {
        if (key.startsWith(prefix))
            m_impl->done.remove(key);
    }
    for (auto it = m_impl->pending.begin(); it != m_impl->pending.end();) {
        if (it.key().startsWith(prefix)) {
            it->cancelled->store(true);
            it = m_impl->pending.erase(it);
        } else
            ++it;
    }
}

bool ThumbnailCache::waitForIdle(int msecs)
{
    const bool idle = m_impl->pool.waitForDone(msecs);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return idle;
}

qint64 ThumbnailCache::memoryUsedBytes() const
{
    return qint64(m_impl->done.totalCost()) * 1024;
}

QString ThumbnailCache::freedesktopFileName(const QString& absolutePath)
{
    return FreedesktopThumbnails::fileNameOf(absolutePath);
}

} // namespace lmx
