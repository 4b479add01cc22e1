#include "setops/IdenticalFiles.h"

#include "platform/ParallelFor.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>

namespace lmx {
namespace {

constexpr qint64 kEdge = 64 * 1024;

struct FileFacts
{
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds since the epoch
};

// Looked at without opening: a FIFO or device never blocks the search.
std::optional<FileFacts> regularFile(const QString& path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileFacts{qint64(st.st_size),
                     qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec)};
}

std::optional<QByteArray> edgeHash(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Blake2b_160);
    const QByteArray head = file.read(std::min(size, kEdge));
    if (head.size() != std::min(size, kEdge))
        return std::nullopt;
    hash.addData(head);
    if (size > kEdge) {
        const qint64 tailAt = std::max(kEdge, size - kEdge);
        if (!file.seek(tailAt))
            return std::nullopt;
        const QByteArray tail = file.read(size - tailAt);
        if (tail.size() != size - tailAt)
            return std::nullopt;
        hash.addData(tail);
    }
    return hash.result();
}

std::optional<QByteArray> wholeHash(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), got));
        total += got;
    }
    // A file that changed its size while it was read is no evidence of anything.
    if (total != size)
        return std::nullopt;
    return hash.result();
}

// Splits each group by a key computed in parallel; keys that fail drop their file.
QList<QList<qsizetype>> splitBy(const QList<QList<qsizetype>>& groups,
                                const std::function<std::optional<QByteArray>(qsizetype)>& key,
                                const std::function<bool()>& stop)
{
    QList<qsizetype> members;
    for (const QList<qsizetype>& g : groups)
        members.append(g);
    std::vector<std::optional<QByteArray>> keys(static_cast<size_t>(members.size()));
    parallelFor(
        members.size(), [&](qsizetype i) { keys[size_t(i)] = key(members[i]); }, stop);
    QList<QList<qsizetype>> out;
    qsizetype at = 0;
    for (const QList<qsizetype>& g : groups) {
        std::map<QByteArray, QList<qsizetype>> byKey;
        QList<QByteArray> order;
        for (qsizetype k = 0; k < g.size(); ++k, ++at) {
            const std::optional<QByteArray>& found = keys[size_t(at)];
            if (!found)
                continue;
            auto [it, fresh] = byKey.try_emplace(*found);
            if (fresh)
                order.append(*found);
            it->second.append(g[k]);
        }
        for (const QByteArray& k : order) {
            if (byKey[k].size() > 1)
                out.append(byKey[k]);
        }
    }
    return out;
}

} // namespace

QList<QStringList> findIdenticalFiles(const QStringList& paths, const FileProgress& progress)
{
    const qsizetype n = paths.size();
    std::vector<std::optional<FileFacts>> facts(static_cast<size_t>(n));
    std::atomic<qsizetype> done{0};
    std::atomic<bool> cancelled{false};
    std::mutex reporting;
    const auto step = [&](qsizetype count) {
        const qsizetype now = done += count;
        if (!progress)
            return;
        const std::scoped_lock lock(reporting);
        if (!cancelled && !progress(now, n))
            cancelled = true;
    };
    const auto stop = [&] { return cancelled.load(); };

    parallelFor(
        n,
        [&](qsizetype i) {
            facts[size_t(i)] = regularFile(paths[i]);
            if ((i & 255) == 0)
                step(0);
        },
        stop);
    if (cancelled)
        return {};

    // By size, in the order of each size's first file; a path given twice counts once.
    QHash<qint64, QList<qsizetype>> bySize;
    QList<qint64> sizes;
    QHash<QString, bool> seen;
    for (qsizetype i = 0; i < n; ++i) {
        if (!facts[size_t(i)] || seen.contains(QFileInfo(paths[i]).absoluteFilePath()))
            continue;
        seen.insert(QFileInfo(paths[i]).absoluteFilePath(), true);
        const qint64 size = facts[size_t(i)]->size;
        auto& group = bySize[size];
        if (group.isEmpty())
            sizes.append(size);
        group.append(i);
    }
    QList<QList<qsizetype>> groups;
    qsizetype alone = 0;
    for (qint64 size : sizes) {
        if (bySize[size].size() > 1)
            groups.append(bySize[size]);
        else
            ++alone;
    }
    step(alone);

    const auto sizeOf = [&](qsizetype i) { return facts[size_t(i)]->size; };
    const auto members = [](const QList<QList<qsizetype>>& gs) {
        qsizetype count = 0;
        for (const QList<qsizetype>& g : gs)
            count += g.size();
        return count;
    };
    const qsizetype beforeEdges = members(groups);
    groups = splitBy(
        groups, [&](qsizetype i) { return edgeHash(paths[i], sizeOf(i)); }, stop);
    if (cancelled)
        return {};
    step(beforeEdges - members(groups));
    // Files no larger than both edges were read whole already.
    groups = splitBy(
        groups,
        [&](qsizetype i) -> std::optional<QByteArray> {
            const qint64 size = sizeOf(i);
            std::optional<QByteArray> hash =
                size <= 2 * kEdge ? edgeHash(paths[i], size) : wholeHash(paths[i], size);
            step(1);
            return hash;
        },
        stop);
    if (cancelled)
        return {};

    // Groups in the order of their earliest given path, each oldest file first.
    std::vector<std::pair<qsizetype, QStringList>> ordered;
    for (QList<qsizetype>& g : groups) {
        const qsizetype first = *std::min_element(g.cbegin(), g.cend());
        std::stable_sort(g.begin(), g.end(), [&](qsizetype a, qsizetype b) {
            const qint64 ta = facts[size_t(a)]->modified, tb = facts[size_t(b)]->modified;
            return ta != tb ? ta < tb : paths[a] < paths[b];
        });
        QStringList names;
        for (qsizetype i : g)
            names.append(paths[i]);
        ordered.emplace_back(first, std::move(names));
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QStringList> result;
    for (auto& [first, names] : ordered)
        result.append(std::move(names));
    return result;
}

} // namespace lmx
