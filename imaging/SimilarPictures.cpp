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
    qsizetype name = 0;          // its first, as an index into the paths
    QList<qsizetype> otherNames; // each path once; empty (and unallocated) for most files
    RegularFileFacts facts;
    std::optional<PictureSignature> signature;
    qsizetype nameCount() const { return 1 + otherNames.size(); }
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
            File& file = files.back();
            if (paths[file.name] != paths[i] &&
                std::none_of(file.otherNames.cbegin(), file.otherNames.cend(),
                             [&](qsizetype other) { return paths[other] == paths[i]; }))
                file.otherNames.append(i);
            continue;
        }
        files.push_back(File{i, {}, *facts[size_t(i)], std::nullopt});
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
    constexpr qsizetype kRun = 64; // paths to a thread at a time, as for identical files
    parallelFor((n + kRun - 1) / kRun, [&](qsizetype run) {
        for (qsizetype i = run * kRun; i < std::min(n, (run + 1) * kRun); ++i)
            facts[size_t(i)] = regularFileFacts(paths[i]);
    });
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
            const QString& path = paths[file.name];
            file.signature =
                cache ? cache->signatureOf(path, file.facts) : pictureSignatureOfFile(path);
            const qsizetype now = done += file.nameCount();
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

    // Only the groups: of two files or more, or of one of several names.
    std::vector<qsizetype> roots(decoded.size());
    std::vector<qsizetype> filesOfRoot(decoded.size(), 0);
    for (size_t a = 0; a < decoded.size(); ++a)
        ++filesOfRoot[size_t(roots[a] = rootOf(parent, qsizetype(a)))];
    std::map<qsizetype, std::vector<qsizetype>> components; // files, by root
    for (size_t a = 0; a < decoded.size(); ++a)
        if (filesOfRoot[size_t(roots[a])] > 1 || files[size_t(decoded[a])].nameCount() > 1)
            components[roots[a]].push_back(decoded[a]);
    for (size_t f = 0; f < files.size(); ++f)
        if (!files[f].signature && files[f].nameCount() > 1)
            components[-1 - qsizetype(f)].push_back(qsizetype(f));

    std::vector<FoundGroup> found;
    for (auto& [root, members] : components) {
        // Each file's names in path order.
        for (qsizetype f : members) {
            File& file = files[size_t(f)];
            if (file.otherNames.isEmpty())
                continue;
            QList<qsizetype> names = file.otherNames;
            names.prepend(file.name);
            std::sort(names.begin(), names.end(),
                      [&](qsizetype a, qsizetype b) { return paths[a] < paths[b]; });
            file.name = names.takeFirst();
            file.otherNames = names;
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
            return paths[p.name] < paths[q.name];
        });
        FoundGroup group;
        for (qsizetype f : members) {
            const File& file = files[size_t(f)];
            QStringList shown{paths[file.name]};
            qsizetype first = file.name;
            for (qsizetype i : file.otherNames) {
                shown.append(paths[i]);
                first = std::min(first, i);
            }
            if (group.first < 0 || first < group.first)
                group.first = first;
            group.files.append(std::move(shown));
        }
        found.push_back(std::move(group));
    }
    return inGivenOrder(std::move(found));
}

} // namespace lmx
