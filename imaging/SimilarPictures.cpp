#include "imaging/SimilarPictures.h"

#include "imaging/CloseHashes.h"
#include "imaging/PerceptualHash.h"
#include "imaging/PictureHashCache.h"
#include "platform/FileIdentity.h"
#include "platform/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <vector>

namespace lmx {
namespace {

struct File
{
    QList<qsizetype> names; // indexes into the paths, each path once
    RegularFileFacts facts;
    std::optional<PictureSignature> signature;
};

qsizetype rootOf(std::vector<qsizetype>& parent, qsizetype i)
{
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

// Each regular file once, by all its names.
std::vector<File> filesOf(const QStringList& paths,
                          const std::vector<std::optional<RegularFileFacts>>& facts)
{
    std::vector<qsizetype> order;
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (facts[size_t(i)])
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return facts[size_t(a)]->identity < facts[size_t(b)]->identity;
    });
    std::vector<File> files;
    for (size_t k = 0; k < order.size(); ++k) {
        const qsizetype i = order[k];
        if (k > 0 && facts[size_t(i)]->identity == facts[size_t(order[k - 1])]->identity) {
            QList<qsizetype>& names = files.back().names;
            if (std::none_of(names.cbegin(), names.cend(),
                             [&](qsizetype other) { return paths[other] == paths[i]; }))
                names.append(i);
            continue;
        }
        files.push_back(File{{i}, *facts[size_t(i)], std::nullopt});
    }
    return files;
}

} // namespace

QList<DuplicateGroup> findSimilarPictures(const QStringList& paths, const FileProgress& progress,
                                          PictureHashCache* cache)
{
    const qsizetype n = paths.size();
    // Looked at first: a FIFO or device is no picture and must not block a decoder, and a
    // file of several names is decoded once.
    std::vector<std::optional<RegularFileFacts>> facts(static_cast<size_t>(n));
    parallelFor(n, [&](qsizetype i) { facts[size_t(i)] = regularFileFacts(paths[i]); });
    std::vector<File> files = filesOf(paths, facts);

    std::atomic<qsizetype> done{n -
                                qsizetype(std::count_if(facts.begin(), facts.end(),
                                                        [](const auto& f) { return bool(f); }))};
    std::atomic<bool> cancelled{false};
    std::mutex reporting;
    parallelFor(
        qsizetype(files.size()),
        [&](qsizetype f) {
            File& file = files[size_t(f)];
            const QString& path = paths[file.names.front()];
            file.signature =
                cache ? cache->signatureOf(path, file.facts) : pictureSignatureOfFile(path);
            const qsizetype now = done += file.names.size();
            if (progress) {
                const std::scoped_lock lock(reporting);
                if (!cancelled && !progress(now, n))
                    cancelled = true;
            }
        },
        [&] { return cancelled.load(); });
    if (cancelled)
        return {};

    std::vector<qsizetype> decoded;
    std::vector<std::uint64_t> hashes;
    for (size_t f = 0; f < files.size(); ++f)
        if (files[f].signature) {
            decoded.push_back(qsizetype(f));
            hashes.push_back(files[f].signature->hash);
        }
    const std::vector<std::vector<qsizetype>> close = closeHashes(hashes, kNearDuplicateDistance);
    std::vector<qsizetype> parent(decoded.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t a = 0; a < decoded.size(); ++a)
        for (qsizetype b : close[a])
            parent[size_t(rootOf(parent, qsizetype(a)))] = rootOf(parent, b);

    std::map<qsizetype, std::vector<qsizetype>> components; // files, by root
    for (size_t a = 0; a < decoded.size(); ++a)
        components[rootOf(parent, qsizetype(a))].push_back(decoded[a]);
    for (size_t f = 0; f < files.size(); ++f)
        if (!files[f].signature && files[f].names.size() > 1)
            components[-1 - qsizetype(f)].push_back(qsizetype(f));

    std::vector<FoundGroup> found;
    for (auto& [root, members] : components) {
        if (members.size() < 2 && files[size_t(members.front())].names.size() < 2)
            continue;
        for (qsizetype f : members) {
            QList<qsizetype>& names = files[size_t(f)].names;
            std::sort(names.begin(), names.end(),
                      [&](qsizetype a, qsizetype b) { return paths[a] < paths[b]; });
        }
        std::stable_sort(members.begin(), members.end(), [&](qsizetype x, qsizetype y) {
            const File& p = files[size_t(x)];
            const File& q = files[size_t(y)];
            const qint64 pp =
                p.signature ? qint64(p.signature->size.width()) * p.signature->size.height() : 0;
            const qint64 qp =
                q.signature ? qint64(q.signature->size.width()) * q.signature->size.height() : 0;
            if (pp != qp)
                return pp > qp;
            if (p.facts.size != q.facts.size)
                return p.facts.size > q.facts.size;
            if (p.facts.modified != q.facts.modified)
                return p.facts.modified < q.facts.modified;
            return paths[p.names.front()] < paths[q.names.front()];
        });
        FoundGroup group;
        for (qsizetype f : members) {
            QStringList shown;
            for (qsizetype i : files[size_t(f)].names) {
                shown.append(paths[i]);
                if (group.first < 0 || i < group.first)
                    group.first = i;
            }
            group.files.append(std::move(shown));
        }
        found.push_back(std::move(group));
    }
    return inGivenOrder(std::move(found));
}

} // namespace lmx
