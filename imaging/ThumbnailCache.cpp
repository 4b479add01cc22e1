#include "imaging/ThumbnailCache.h"

#include "imaging/DecodeBudget.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/FreedesktopThumbnails.h"
#include "imaging/ImageDecoder.h"
#include "imaging/TiffStripDecoder.h"
#include "platform/CancelToken.h"
#include "platform/Executor.h"
#include "platform/FileByPath.h"
#include "platform/FreedMemory.h"

#include <QCache>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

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

QImage reduceTo(const QImage& image, QSize target)
{
    if (image.size() == target)
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The depth rule needs only the header; a JPEG's frame header follows its Exif block.
int depthFromHeader(const QString& path, ImageFormat* format)
{
    QFile file;
    if (!openForReading(file, path))
        return -1;
    QByteArray head = file.read(256 * 1024);
    *format = detectImageFormat(head);
    int depth = storedDepth(head, *format);
    // A TIFF's directory may follow its pixels.
    if (depth < 0 && *format == ImageFormat::Tiff)
        depth = TiffStripDecoder::storedDepth(file);
    if (depth < 0 && head.size() == 256 * 1024) {
        file.seek(head.size());
        head += file.readAll();
        *format = detectImageFormat(head);
        depth = storedDepth(head, *format);
    }
    return depth;
}

struct Outcome
{
    ThumbnailCache::Thumbnail thumbnail;
};

using Decoder = std::function<ImageDecoder::Result(const QString&, int)>;

ImageDecoder::Result decodeWith(const Decoder& decoder, const QString& path, int side,
                                const ImageDecoder::PausePoint& pausePoint = {})
{
    // Also before the file is read: a picture not yet begun waits whole.
    if (pausePoint)
        pausePoint();
    if (decoder)
        return decoder(path, side);
    return ImageDecoder::decodeFile(path, side, ImageDecoder::kThumbnailBudgetBytes, pausePoint);
}

// Background decodes stand still while a decode for the panes is queued or runs: even at a
// lower priority a running one takes the shared cache and memory bandwidth from it. They
// stop at their next piece of input, not only between pictures: one picture is tens of
// milliseconds.
class Gate
{
public:
    void screenQueued() { m_screen.fetch_add(1); }
    void screenDone()
    {
        if (m_screen.fetch_sub(1) == 1) {
            std::lock_guard lock(m_mutex);
            m_cv.notify_all();
        }
    }
    // For good: the cache is going.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    void waitForTurn()
    {
        if (m_screen.load() == 0)
            return;
        // Bounded: a pause inside a library that held something the screen needs costs a
        // moment, never a hang.
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(250),
                      [this] { return m_open || m_screen.load() == 0; });
    }

private:
    std::atomic_int m_screen{0};
    bool m_open = false;
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

Outcome produce(const QString& path, int side, const QDateTime& mtime, qint64 size,
                const FreedesktopThumbnails* shared, const Decoder& decoder)
{
    Outcome out;
    out.thumbnail.state = ThumbnailCache::State::Failed;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString flavour = shared ? FreedesktopThumbnails::flavourFor(side) : QString();

    if (!flavour.isEmpty()) {
        const FreedesktopThumbnails::Found found = shared->find(absolute, mtime, side, size);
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
    ImageDecoder::Result decoded = decodeWith(decoder, path, decodeSide);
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

// NotStored: decoded but the write failed (a full disk, a race with another writer). Not the
// picture's fault: only this round counts it as through, a later round tries it again.
enum class AheadOutcome { Made, AlreadyMade, Failed, NotStored, Skipped };

struct AheadResult
{
    AheadOutcome outcome = AheadOutcome::Skipped;
    FileStamp stamp;
};

// A decode that holds this much is a whole picture's, not a reduced read's.
constexpr qint64 kLargeDecodeBytes = 16LL << 20;

// One picture made ahead: only its freedesktop thumbnail, nothing kept.
AheadResult makeAhead(const QString& path, int flavourSide, FileStamp knownFailure,
                      const FreedesktopThumbnails* shared, const Decoder& decoder, Gate& gate,
                      DecodeBudget& budget)
{
    AheadResult r;
    const std::optional<FileStatus> info = fileStatus(path);
    if (!info || !info->isFile)
        return r;
    const QDateTime mtime = info->lastModified;
    r.stamp = {info->size, mtime.toMSecsSinceEpoch()};
    if (r.stamp == knownFailure) {
        r.outcome = AheadOutcome::Failed;
        return r;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (shared->isInside(absolute))
        return r;
    if (!shared->find(absolute, mtime, flavourSide, r.stamp.size).image.isNull()) {
        r.outcome = AheadOutcome::AlreadyMade;
        return r;
    }
    const ImageDecoder::PausePoint pause = [&gate] { gate.waitForTurn(); };
    // Held from before the file is read until its thumbnail is written.
    const qint64 reserved = ImageDecoder::estimatedPeakBytes(path, flavourSide);
    if (!budget.reserve(reserved))
        return r;
    const auto releaseReserved = qScopeGuard([&] {
        budget.release(reserved);
        // glibc keeps the blocks of a large decode in the worker's own arena, and each worker
        // has one: given back, the next large decode on another worker does not add to them.
        if (reserved >= kLargeDecodeBytes)
            returnFreedMemory();
    });
    const ImageDecoder::Result decoded = decodeWith(decoder, path, flavourSide, pause);
    if (!decoded.ok()) {
        r.outcome = AheadOutcome::Failed;
        return r;
    }
    gate.waitForTurn();
    QSize sharedSize = decoded.fullSize;
    if (sharedSize.width() > flavourSide || sharedSize.height() > flavourSide)
        sharedSize = sharedSize.scaled(flavourSide, flavourSide, Qt::KeepAspectRatio);
    const QString flavour = FreedesktopThumbnails::flavourFor(flavourSide);
    r.outcome = shared->store(flavour, absolute, mtime, info->size, decoded.fullSize,
                              reduceTo(decoded.image, sharedSize.expandedTo(QSize(1, 1))), pause)
                    ? AheadOutcome::Made
                    : AheadOutcome::NotStored;
    return r;
}

} // namespace

struct ThumbnailCache::Impl
{
    explicit Impl(const Options& o)
        : aheadWork(o.workers, Executor::Priority::Background), options(o), screenWork(o.workers)
    {}

    // A list being made ahead.
    struct AheadList
    {
        quint64 id = 0;
        QStringList paths;        // each picture once
        qsizetype sourceSize = 0; // of the list as handed in
        int flavourSide = 0;
        qsizetype startAt = 0;
        qsizetype taken = 0; // positions handed to the pool, counted from startAt
        int done = 0;        // through: made, found made, failed or not stored
        int made = 0;        // in the shared cache now
        quint64 generation = 0;
        QSet<QString> handed; // so that a moved start never makes one picture twice
    };
    std::array<AheadList, 2> ahead;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::shared_ptr<DecodeBudget> aheadBudget;
    // Threads of its own: a background thread's lowered priority cannot be raised again.
    Executor aheadWork;
    int aheadInFlight = 0;
    quint64 frameHold = 0; // the frame holding work ahead, 0 when none
    quint64 nextFrameHold = 1;
    void releaseFrame()
    {
        if (frameHold != 0) {
            frameHold = 0;
            gate->screenDone();
        }
    }
    quint64 nextGeneration = 1;
    bool aheadEnabled = true;
    std::function<bool()> aheadAllowed;
    bool aheadOn() const { return aheadEnabled && (!aheadAllowed || aheadAllowed()); }
    QHash<QString, FileStamp> failures; // path -> the file as it was when it failed

    Options options;
    std::unique_ptr<FreedesktopThumbnails> shared;
    Executor screenWork;
    QCache<QString, Entry> done; // cost in KiB
    struct Pending
    {
        FileStamp stamp;
        quint64 ticket = 0;
        CancelToken cancelled;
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
                it->cancelled.cancel();
                pending.erase(it);
            }
        }
    }
};

ThumbnailCache::ThumbnailCache(QObject* parent) : ThumbnailCache(Options(), parent) {}

ThumbnailCache::ThumbnailCache(const Options& options, QObject* parent)
    : QObject(parent), m_impl(std::make_unique<Impl>(options))
{
    if (options.useFreedesktopCache)
        m_impl->shared = std::make_unique<FreedesktopThumbnails>(options.freedesktopRoot);
    m_impl->aheadBudget = std::make_shared<DecodeBudget>(options.aheadDecodeBudgetBytes);
    m_impl->done.setMaxCost(int(std::clamp<qint64>(options.memoryBudgetBytes / 1024, 1, INT_MAX)));
}

ThumbnailCache::~ThumbnailCache()
{
    m_impl->screenWork.dropQueued();
    m_impl->aheadWork.dropQueued();
    // Work ahead waiting for its turn or for memory would hold up the wait below.
    m_impl->gate->open();
    m_impl->aheadBudget->close();
    m_impl->screenWork.waitForDone();
    m_impl->aheadWork.waitForDone();
}

int ThumbnailCache::defaultWorkers()
{
    return std::max(2, QThread::idealThreadCount());
}

ThumbnailCache::Thumbnail ThumbnailCache::request(const QString& path, int side)
{
    if (path.isEmpty() || side <= 0)
        return {State::Failed, {}, {}, 0};
    const std::optional<FileStatus> info = fileStatus(path);
    if (!info || !info->isFile)
        return {State::Failed, {}, {}, 0};
    const QDateTime mtime = info->lastModified;
    const FileStamp stamp{info->size, mtime.toMSecsSinceEpoch()};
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
        pendingIt->cancelled.cancel();

    const quint64 ticket = m_impl->nextTicket++;
    const CancelToken cancelled;
    m_impl->pending.insert(key, {stamp, ticket, cancelled});
    m_impl->order.emplace_back(key, ticket);
    m_impl->trim();
    const FreedesktopThumbnails* shared = m_impl->shared.get();
    QPointer<ThumbnailCache> self(this);
    const qint64 size = info->size;
    const Decoder decoder = m_impl->options.decoder;
    std::shared_ptr<Gate> gate = m_impl->gate;
    gate->screenQueued();
    Executor& work = m_impl->screenWork;
    // Later requests first: they are the rows on screen now.
    work.run(
        [&work, self, path, side, mtime, size, shared, stamp, ticket, key, cancelled, decoder,
         gate] {
            if (cancelled.isCancelled()) {
                gate->screenDone();
                return;
            }
            Outcome out = produce(path, side, mtime, size, shared, decoder);
            gate->screenDone();
            work.deliver(self.data(), [self, path, side, stamp, ticket, key,
                                       out = std::move(out)]() mutable {
                if (!self)
                    return;
                Impl& impl = *self->m_impl;
                auto it = impl.pending.find(key);
                if (it == impl.pending.end() || it->ticket != ticket) {
                    self->pumpAhead(); // invalidated, cleared or given up meanwhile
                    return;
                }
                impl.pending.erase(it);
                if (out.thumbnail.state == State::Failed)
                    impl.failures.insert(path, stamp);
                auto* entry = new Entry{stamp, std::move(out.thumbnail)};
                const qsizetype bytes = entry->thumbnail.image.sizeInBytes();
                impl.done.insert(key, entry, int(std::max<qsizetype>(1, bytes / 1024)));
                Q_EMIT self->thumbnailReady(path, side);
                self->pumpAhead();
            });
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
            it->cancelled.cancel();
            it = m_impl->pending.erase(it);
        } else
            ++it;
    }
    pumpAhead();
}

void ThumbnailCache::clear()
{
    // Running work made ahead finishes unseen; nothing more is started for the old lists.
    for (Impl::AheadList& list : m_impl->ahead)
        list = {};
    // Cancelled rather than taken out of the pool: each still tells the gate it is through.
    for (const Impl::Pending& p : std::as_const(m_impl->pending))
        p.cancelled.cancel();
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
            it->cancelled.cancel();
            it = m_impl->pending.erase(it);
        } else
            ++it;
    }
    pumpAhead();
}

bool ThumbnailCache::waitForIdle(int msecs)
{
    // Whoever waits is not drawing a frame. A result delivered may start the next picture
    // ahead: wait until a round starts nothing.
    m_impl->releaseFrame();
    const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(msecs));
    for (;;) {
        if (!m_impl->screenWork.waitForDone(int(deadline.remainingTime())) ||
            !m_impl->aheadWork.waitForDone(int(deadline.remainingTime())))
            return false;
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (m_impl->aheadInFlight == 0 && m_impl->screenWork.activeThreads() == 0)
            return true;
    }
}

void ThumbnailCache::prefetch(int group, quint64 listId, const QStringList& paths, int side,
                              qsizetype startAt)
{
    if (group < 0 || group > 1 || !m_impl->shared)
        return;
    if (!m_impl->aheadOn()) {
        m_impl->ahead[size_t(group)] = {};
        Q_EMIT prefetchProgress(prefetchDone(), prefetchTotal());
        return;
    }
    Impl::AheadList& list = m_impl->ahead[size_t(group)];
    const QString flavour = FreedesktopThumbnails::flavourFor(side);
    const int flavourSide = FreedesktopThumbnails::flavourSide(flavour);
    if (paths.isEmpty()) {
        if (list.id == listId)
            list = {}; // its pane's set went; a list that replaced it stays
    } else if (flavour.isEmpty()) {
        list = {}; // nothing the shared cache could hold
    } else if (list.id == listId && list.flavourSide == flavourSide &&
               list.sourceSize == paths.size()) {
        // Same list: go on from where the user looks now, skipping what is done. Positions
        // handed out stay counted; the rest is taken again from the new start.
        const qsizetype n = list.paths.size();
        startAt = std::clamp<qsizetype>(startAt, 0, n - 1);
        if (list.taken < n && startAt != list.startAt) {
            list.startAt = startAt;
            list.taken = 0;
        }
    } else {
        list = {};
        list.id = listId;
        list.sourceSize = paths.size();
        // Each picture once: two records may name one file, records without one name none.
        QSet<QString> seen;
        seen.reserve(paths.size());
        for (const QString& path : paths)
            if (!path.isEmpty() && !seen.contains(path)) {
                seen.insert(path);
                list.paths.append(path);
            }
        if (list.paths.isEmpty()) {
            list = {};
            Q_EMIT prefetchProgress(prefetchDone(), prefetchTotal());
            return;
        }
        list.flavourSide = flavourSide;
        list.startAt = std::clamp<qsizetype>(startAt, 0, list.paths.size() - 1);
        list.generation = m_impl->nextGeneration++;
    }
    Q_EMIT prefetchProgress(prefetchDone(), prefetchTotal());
    pumpAhead();
}

void ThumbnailCache::holdAheadForFrame()
{
    if (m_impl->frameHold != 0)
        return;
    const quint64 hold = m_impl->nextFrameHold++;
    m_impl->frameHold = hold;
    m_impl->gate->screenQueued();
    QTimer::singleShot(0, this, [this, hold] {
        if (m_impl->frameHold == hold)
            m_impl->releaseFrame();
    });
}

void ThumbnailCache::holdAhead()
{
    m_impl->gate->screenQueued();
}

void ThumbnailCache::releaseAhead()
{
    m_impl->gate->screenDone();
}

void ThumbnailCache::setPrefetchEnabled(bool on)
{
    m_impl->aheadEnabled = on;
    if (!on) {
        for (Impl::AheadList& list : m_impl->ahead)
            list = {};
        Q_EMIT prefetchProgress(0, 0);
    }
}

void ThumbnailCache::setPrefetchRule(std::function<bool()> allowed)
{
    m_impl->aheadAllowed = std::move(allowed);
}

bool ThumbnailCache::prefetchEnabled() const
{
    return m_impl->aheadOn();
}

int ThumbnailCache::prefetchDone() const
{
    return m_impl->ahead[0].done + m_impl->ahead[1].done;
}

int ThumbnailCache::prefetchMade() const
{
    return m_impl->ahead[0].made + m_impl->ahead[1].made;
}

int ThumbnailCache::prefetchTotal() const
{
    return int(m_impl->ahead[0].paths.size() + m_impl->ahead[1].paths.size());
}

void ThumbnailCache::pumpAhead()
{
    Impl& impl = *m_impl;
    // The panes first: nothing starts while one of their requests waits.
    while (impl.pending.isEmpty() && impl.aheadOn() &&
           impl.aheadInFlight < impl.aheadWork.maxThreads()) {
        int group = -1;
        for (int g = 0; g < 2 && group < 0; ++g)
            if (impl.ahead[size_t(g)].taken < impl.ahead[size_t(g)].paths.size())
                group = g;
        if (group < 0)
            return;
        Impl::AheadList& list = impl.ahead[size_t(group)];
        // Positions already handed out before the start moved are skipped by their result
        // being counted once: a position is taken once per generation of the start.
        const qsizetype n = list.paths.size();
        const QString path = list.paths[(list.startAt + list.taken) % n];
        ++list.taken;
        if (list.handed.contains(path))
            continue;
        list.handed.insert(path);
        ++impl.aheadInFlight;
        const FileStamp knownFailure = impl.failures.value(path, FileStamp{-2, 0});
        const FreedesktopThumbnails* shared = impl.shared.get();
        const Decoder decoder = impl.options.decoder;
        const int flavourSide = list.flavourSide;
        const quint64 generation = list.generation;
        QPointer<ThumbnailCache> self(this);
        std::shared_ptr<Gate> gate = impl.gate;
        std::shared_ptr<DecodeBudget> budget = impl.aheadBudget;
        Executor& work = impl.aheadWork;
        work.run([&work, self, path, flavourSide, knownFailure, shared, decoder, group, generation,
                  gate, budget] {
            const AheadResult r =
                makeAhead(path, flavourSide, knownFailure, shared, decoder, *gate, *budget);
            work.deliver(self.data(), [self, path, group, generation, r] {
                if (!self)
                    return;
                Impl& state = *self->m_impl;
                --state.aheadInFlight;
                if (r.outcome == AheadOutcome::Failed)
                    state.failures.insert(path, r.stamp);
                Impl::AheadList& current = state.ahead[size_t(group)];
                if (current.generation == generation) {
                    ++current.done;
                    if (r.outcome == AheadOutcome::Made || r.outcome == AheadOutcome::AlreadyMade)
                        ++current.made;
                    Q_EMIT self->prefetchProgress(self->prefetchDone(), self->prefetchTotal());
                }
                self->pumpAhead();
            });
        });
    }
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
