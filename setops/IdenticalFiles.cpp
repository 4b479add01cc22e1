#include "setops/IdenticalFiles.h"

#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"
#include "platform/ParallelFor.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>

namespace lmx {
namespace {

constexpr qint64 kEdge = 64 * 1024;
// Files up to this size are compared by their bytes, larger ones by a hash of them.
constexpr qint64 kMaxComparedBytes = 64 * 1024 * 1024;

struct FileFacts
{
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds since the epoch
    quint64 device = 0;
    quint64 inode = 0;
};

// Looked at without opening: a FIFO or device never blocks the search.
std::optional<FileFacts> regularFile(const QString& path)
{
    struct stat st
    {};
    if (::stat(fileNameToBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileFacts{qint64(st.st_size),
                     qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec),
                     quint64(st.st_dev), quint64(st.st_ino)};
}

// A filter only: files that differ in their first or last 64 KiB need not be read whole.
std::optional<QByteArray> edgeKey(const QString& path, qint64 size)
{
    QFile file;
    if (!openForReading(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const QByteArray head = file.read(kEdge);
    const qint64 tailAt = size - kEdge;
    if (head.size() != kEdge || !file.seek(tailAt))
        return std::nullopt;
    const QByteArray tail = file.read(kEdge);
    if (tail.size() != kEdge)
        return std::nullopt;
    const size_t keys[2] = {qHashBits(head.constData(), size_t(head.size()), 1),
                            qHashBits(tail.constData(), size_t(tail.size()), 2)};
    return QByteArray(reinterpret_cast<const char*>(keys), sizeof keys);
}

std::optional<QByteArray> readWhole(const QString& path, qint64 size)
{
    QFile file;
    if (!openForReading(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized);
    qint64 got = 0;
    while (got <= size) {
        const qint64 n = file.read(bytes.data() + got, size + 1 - got);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    // A file that changed its size while it was read is no evidence of anything.
    if (got != size)
        return std::nullopt;
    bytes.truncate(qsizetype(size));
    return bytes;
}

std::optional<QByteArray> wholeHash(const QString& path, qint64 size)
{
    QFile file;
    if (!openForReading(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered))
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

// Splits one group of files of one size into the classes of equal bytes: compared byte for
// byte with each class's first file while they are small enough to hold, by BLAKE2b beyond.
QList<QList<qsizetype>> classesOf(const QList<qsizetype>& group, qint64 size,
                                  const std::function<QString(qsizetype)>& pathOf)
{
    QList<QList<qsizetype>> classes;
    std::vector<QByteArray> keys; // of each class: its first file's bytes, or their hash
    const bool compareBytes = size <= kMaxComparedBytes;
    for (qsizetype i : group) {
        const std::optional<QByteArray> key =
            compareBytes ? readWhole(pathOf(i), size) : wholeHash(pathOf(i), size);
        if (!key)
            continue;
        const auto same = std::find(keys.begin(), keys.end(), *key);
        if (same == keys.end()) {
            keys.push_back(*key);
            classes.append(QList<qsizetype>{i});
        } else {
            classes[same - keys.begin()].append(i);
        }
    }
    classes.removeIf([](const QList<qsizetype>& c) { return c.size() < 2; });
    return classes;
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

    // By size, in the order of each size's first file. A file given twice, by any of its
    // names, counts once: hard links are one file, not two of one content.
    QHash<qint64, QList<qsizetype>> bySize;
    QList<qint64> sizes;
    QSet<std::pair<quint64, quint64>> seen;
    for (qsizetype i = 0; i < n; ++i) {
        if (!facts[size_t(i)])
            continue;
        const std::pair<quint64, quint64> id{facts[size_t(i)]->device, facts[size_t(i)]->inode};
        if (seen.contains(id))
            continue;
        seen.insert(id);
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
    // Only files larger than both edges are worth the look at their edges first.
    QList<QList<qsizetype>> small, large;
    for (QList<qsizetype>& g : groups)
        (sizeOf(g.front()) > 2 * kEdge ? large : small).append(std::move(g));
    const qsizetype beforeEdges = members(large);
    large = splitBy(
        large, [&](qsizetype i) { return edgeKey(paths[i], sizeOf(i)); }, stop);
    if (cancelled)
        return {};
    step(beforeEdges - members(large));
    small.append(std::move(large));

    std::vector<QList<QList<qsizetype>>> classes(static_cast<size_t>(small.size()));
    parallelFor(
        small.size(),
        [&](qsizetype g) {
            classes[size_t(g)] = classesOf(small[g], sizeOf(small[g].front()),
                                           [&](qsizetype i) { return paths[i]; });
            step(small[g].size());
        },
        stop);
    if (cancelled)
        return {};
    groups.clear();
    for (QList<QList<qsizetype>>& c : classes)
        groups.append(std::move(c));

    // Each group oldest file first.
    for (QList<qsizetype>& g : groups)
        std::stable_sort(g.begin(), g.end(), [&](qsizetype a, qsizetype b) {
            const qint64 ta = facts[size_t(a)]->modified, tb = facts[size_t(b)]->modified;
            return ta != tb ? ta < tb : paths[a] < paths[b];
        });
    return pathGroupsInGivenOrder(paths, groups);
}

QList<QStringList> pathGroupsInGivenOrder(const QStringList& paths,
                                          const QList<QList<qsizetype>>& groups)
{
    std::vector<std::pair<qsizetype, const QList<qsizetype>*>> ordered;
    for (const QList<qsizetype>& g : groups)
        if (!g.isEmpty())
            ordered.emplace_back(*std::min_element(g.cbegin(), g.cend()), &g);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QStringList> result;
    for (const auto& [first, members] : ordered) {
        QStringList names;
        for (qsizetype i : *members)
            names.append(paths[i]);
        result.append(names);
    }
    return result;
}

} // namespace lmx
