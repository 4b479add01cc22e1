#include "imaging/SimilarPictures.h"

#include "imaging/PerceptualHash.h"
#include "imaging/PictureHashCache.h"
#include "platform/ParallelFor.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <vector>

namespace lmx {
namespace {

struct Seen
{
    PictureSignature signature;
    qint64 bytes = 0;
    QDateTime modified;
};

qsizetype rootOf(std::vector<qsizetype>& parent, qsizetype i)
{
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

} // namespace

QList<QStringList> findSimilarPictures(const QStringList& paths, const FileProgress& progress,
                                       PictureHashCache* cache)
{
    const qsizetype n = paths.size();
    std::vector<std::optional<Seen>> seen(static_cast<size_t>(n));
    std::atomic<qsizetype> done{0};
    std::atomic<bool> cancelled{false};
    std::mutex reporting;
    parallelFor(
        n,
        [&](qsizetype i) {
            const QFileInfo info(paths[i]);
            // Looked at first: a FIFO or device is no picture and must not block a decoder.
            if (info.isFile()) {
                if (const std::optional<PictureSignature> s =
                        cache ? cache->signatureOf(paths[i]) : pictureSignatureOfFile(paths[i]))
                    seen[size_t(i)] = Seen{*s, info.size(), info.lastModified()};
            }
            const qsizetype now = ++done;
            if (progress) {
                const std::scoped_lock lock(reporting);
                if (!cancelled && !progress(now, n))
                    cancelled = true;
            }
        },
        [&] { return cancelled.load(); });
    if (cancelled)
        return {};

    // Every pair once; the close ones are few, so each row keeps its own.
    std::vector<qsizetype> decoded;
    for (qsizetype i = 0; i < n; ++i)
        if (seen[size_t(i)])
            decoded.push_back(i);
    std::vector<std::vector<qsizetype>> close(decoded.size());
    parallelFor(qsizetype(decoded.size()), [&](qsizetype a) {
        const std::uint64_t hash = seen[size_t(decoded[size_t(a)])]->signature.hash;
        for (size_t b = size_t(a) + 1; b < decoded.size(); ++b)
            if (hashDistance(hash, seen[size_t(decoded[b])]->signature.hash) <=
                kNearDuplicateDistance)
                close[size_t(a)].push_back(qsizetype(b));
    });
    std::vector<qsizetype> parent(decoded.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t a = 0; a < decoded.size(); ++a)
        for (qsizetype b : close[a])
            parent[size_t(rootOf(parent, qsizetype(a)))] = rootOf(parent, b);

    std::map<qsizetype, std::vector<qsizetype>> groups; // by root; members in path order
    for (size_t a = 0; a < decoded.size(); ++a)
        groups[rootOf(parent, qsizetype(a))].push_back(decoded[a]);
    QList<QList<qsizetype>> found;
    for (auto& [root, members] : groups) {
        if (members.size() < 2)
            continue;
        std::stable_sort(members.begin(), members.end(), [&](qsizetype x, qsizetype y) {
            const Seen& p = *seen[size_t(x)];
            const Seen& q = *seen[size_t(y)];
            const qint64 pp = qint64(p.signature.size.width()) * p.signature.size.height();
            const qint64 qp = qint64(q.signature.size.width()) * q.signature.size.height();
            if (pp != qp)
                return pp > qp;
            if (p.bytes != q.bytes)
                return p.bytes > q.bytes;
            return p.modified < q.modified;
        });
        found.append(QList<qsizetype>(members.begin(), members.end()));
    }
    return pathGroupsInGivenOrder(paths, found);
}

} // namespace lmx
