#include "setops/IdenticalFiles.h"

#include "platform/FileIdentity.h"
#include "platform/FileNameBytes.h"
#include "platform/OwnDescriptorTable.h"
#include "platform/ParallelFor.h"

#include <QCryptographicHash>
#include <QMultiHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace lmx {
namespace {

// Files that differ nearly always do so in their first page: most of a size's files are left
// after it.
constexpr qint64 kFirstPiece = 4096;
constexpr qint64 kPiece = 128 * 1024;
// Files of one size compared side by side by one thread stay open between their pieces up to
// this many (the descriptors of all threads stay well below the usual limit of 1024); more
// are opened for each piece, and once past the first piece hashed whole instead.
constexpr qsizetype kMaxHeldOpen = 32;

class ReadOnlyFile
{
public:
    ReadOnlyFile() = default;
    ReadOnlyFile(ReadOnlyFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile() { close(); }

    bool open(const QByteArray& path)
    {
        close();
        // Non-blocking: a name replaced by a FIFO since it was looked at is not waited on.
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        return m_fd >= 0;
    }
    bool isOpen() const { return m_fd >= 0; }
    void close()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }
    // Exactly `length` bytes from `offset`; false when the file holds fewer.
    bool readAt(qint64 offset, char* out, qint64 length) const
    {
        while (length > 0) {
            const ssize_t got = ::pread(m_fd, out, size_t(length), off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            out += got;
            offset += got;
            length -= got;
        }
        return true;
    }
    // Up to `length` bytes from `offset`; 0 at the end, -1 on failure.
    qint64 readSomeAt(qint64 offset, char* out, qint64 length) const
    {
        for (;;) {
            const ssize_t got = ::pread(m_fd, out, size_t(length), off_t(offset));
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int m_fd = -1;
};

struct File
{
    qsizetype firstName = 0; // into the names of every file, its own `nameCount` in a row
    qsizetype nameCount = 0;
    RegularFileFacts facts;
};

struct Member
{
    qsizetype file = -1;
    ReadOnlyFile reader;
    QByteArray piece;
};
using Candidates = std::vector<Member>;

// Splits the files of one size into the classes of equal bytes: the classes found (indexes
// into `files`), and alone the files of several names that are no other file's copy.
class SameSizeSearch
{
public:
    SameSizeSearch(const QStringList& paths, const std::vector<File>& files,
                   const std::vector<qsizetype>& names, const std::function<bool()>& stop)
        : m_paths(paths), m_files(files), m_names(names), m_stop(stop)
    {}

    QList<QList<qsizetype>> run(const QList<qsizetype>& group)
    {
        const qint64 size = m_files[size_t(group.front())].facts.size;
        std::vector<Candidates> open(1);
        for (qsizetype f : group)
            open.front().push_back(Member{f, {}, {}});
        for (qint64 offset = 0; !open.empty();) {
            if (m_stop())
                return {};
            std::vector<Candidates> next;
            if (offset == size) {
                for (Candidates& c : open)
                    keepThoseEndingAt(std::move(c), size);
                break;
            }
            const qint64 length = std::min(size - offset, offset == 0 ? kFirstPiece : kPiece);
            for (Candidates& c : open) {
                if (offset > 0 && qsizetype(c.size()) > kMaxHeldOpen)
                    splitByHashOfTheRest(std::move(c), offset, size);
                else
                    splitByPiece(std::move(c), offset, length, next);
            }
            offset += length;
            open = std::move(next);
        }
        return std::move(m_found);
    }

private:
    bool openIfClosed(Member& m) const
    {
        const qsizetype name = m_names[size_t(m_files[size_t(m.file)].firstName)];
        return m.reader.isOpen() || m.reader.open(fileNameToBytes(m_paths[name]));
    }

    // Left out of every class: still a group of its own when it has several names.
    void leftAlone(const Member& m)
    {
        if (m_files[size_t(m.file)].nameCount > 1)
            m_found.append(QList<qsizetype>{m.file});
    }

    void found(Candidates& c)
    {
        if (c.size() == 1) {
            leftAlone(c.front());
            return;
        }
        QList<qsizetype> files;
        for (const Member& m : c)
            files.append(m.file);
        m_found.append(std::move(files));
    }

    void splitByPiece(Candidates c, qint64 offset, qint64 length, std::vector<Candidates>& next)
    {
        const bool hold = qsizetype(c.size()) <= kMaxHeldOpen;
        // Classes by the bytes of their first member's piece.
        std::vector<Candidates> classes;
        QMultiHash<size_t, size_t> byHash;
        for (Member& m : c) {
            m.piece.resize(qsizetype(length));
            if (!openIfClosed(m) || !m.reader.readAt(offset, m.piece.data(), length)) {
                leftAlone(m);
                continue;
            }
            if (!hold)
                m.reader.close();
            const size_t hash = qHashBits(m.piece.constData(), size_t(length));
            size_t into = classes.size();
            for (auto it = byHash.constFind(hash); it != byHash.cend() && it.key() == hash; ++it)
                if (classes[it.value()].front().piece == m.piece)
                    into = it.value();
            if (into == classes.size()) {
                byHash.insert(hash, into);
                classes.emplace_back();
            }
            classes[into].push_back(std::move(m));
        }
        for (Candidates& k : classes) {
            if (k.size() > 1)
                next.push_back(std::move(k));
            else
                leftAlone(k.front());
        }
    }

    // Too many to keep open side by side: each hashed from `offset` to its end on its own.
    void splitByHashOfTheRest(Candidates c, qint64 offset, qint64 size)
    {
        std::map<QByteArray, Candidates> byHash;
        QByteArray chunk(kPiece, Qt::Uninitialized);
        for (Member& m : c) {
            std::optional<QByteArray> hash;
            if (openIfClosed(m)) {
                QCryptographicHash h(QCryptographicHash::Blake2b_256);
                qint64 at = offset;
                qint64 got = 0;
                while (!m_stop() && (got = m.reader.readSomeAt(at, chunk.data(), kPiece)) > 0) {
                    h.addData(QByteArrayView(chunk.constData(), got));
                    at += got;
                }
                // A file that changed its size while it was read is no evidence of anything.
                if (got == 0 && at == size)
                    hash = h.result();
                m.reader.close();
            }
            if (hash)
                byHash[*hash].push_back(std::move(m));
            else
                leftAlone(m);
        }
        for (auto& [hash, k] : byHash)
            found(k);
    }

    // Equal to their end: those that have not grown since they were looked at are one content.
    void keepThoseEndingAt(Candidates c, qint64 size)
    {
        Candidates kept;
        for (Member& m : c) {
            char byte = 0;
            if (openIfClosed(m) && m.reader.readSomeAt(size, &byte, 1) == 0)
                kept.push_back(std::move(m));
            else
                leftAlone(m);
        }
        if (!kept.empty())
            found(kept);
    }

    const QStringList& m_paths;
    const std::vector<File>& m_files;
    const std::vector<qsizetype>& m_names;
    const std::function<bool()>& m_stop;
    QList<QList<qsizetype>> m_found;
};

} // namespace

QList<DuplicateGroup> findIdenticalFiles(const QStringList& paths, const FileProgress& progress)
{
    const qsizetype n = paths.size();
    std::vector<std::optional<RegularFileFacts>> facts(static_cast<size_t>(n));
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
    const std::function<bool()> stop = [&] { return cancelled.load(); };

    parallelFor(
        n,
        [&](qsizetype i) {
            facts[size_t(i)] = regularFileFacts(paths[i]);
            if ((i & 255) == 0)
                step(0);
        },
        stop);
    if (cancelled)
        return {};

    // Each file once, by all its names; files by size, and a size of one file needs no reading.
    struct Seen
    {
        qint64 size;
        FileIdentity identity;
        qsizetype index;
    };
    std::vector<Seen> seen;
    seen.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        if (facts[size_t(i)])
            seen.push_back(Seen{facts[size_t(i)]->size, facts[size_t(i)]->identity, i});
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
        if (a.size != b.size)
            return a.size < b.size;
        return a.identity != b.identity ? a.identity < b.identity : a.index < b.index;
    });
    std::vector<File> files;
    std::vector<qsizetype> names; // of each file in turn, each in the order given
    names.reserve(seen.size());
    QList<QList<qsizetype>> found;
    QList<QList<qsizetype>> sameSize;
    QList<qsizetype> sameSizeGiven; // the paths given for each
    qsizetype settled = n - qsizetype(seen.size());
    for (size_t at = 0; at < seen.size();) {
        const qsizetype firstFile = qsizetype(files.size());
        size_t end = at;
        for (; end < seen.size() && seen[end].size == seen[at].size; ++end) {
            const qsizetype i = seen[end].index;
            if (end > at && seen[end].identity == seen[end - 1].identity) {
                File& file = files.back();
                const auto own = names.cbegin() + file.firstName;
                if (std::none_of(own, own + file.nameCount,
                                 [&](qsizetype k) { return paths[k] == paths[i]; })) {
                    names.push_back(i);
                    ++file.nameCount;
                }
                continue;
            }
            files.push_back(File{qsizetype(names.size()), 1, *facts[size_t(i)]});
            names.push_back(i);
        }
        const qsizetype fileCount = qsizetype(files.size()) - firstFile;
        if (fileCount == 1) {
            if (files.back().nameCount > 1)
                found.append(QList<qsizetype>{firstFile});
            settled += qsizetype(end - at);
        } else {
            QList<qsizetype> group(fileCount);
            std::iota(group.begin(), group.end(), firstFile);
            sameSize.append(std::move(group));
            sameSizeGiven.append(qsizetype(end - at));
        }
        at = end;
    }
    step(settled);
    // The costliest first, so that no thread is left with a large one at the end.
    std::vector<qsizetype> order(size_t(sameSize.size()));
    std::iota(order.begin(), order.end(), 0);
    const auto cost = [&](qsizetype g) {
        return qint64(sameSize[g].size()) *
               std::max<qint64>(files[size_t(sameSize[g].front())].facts.size, 1);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return cost(a) > cost(b); });

    std::vector<QList<QList<qsizetype>>> classes(static_cast<size_t>(sameSize.size()));
    parallelFor(
        sameSize.size(),
        [&](qsizetype k) {
            const qsizetype g = order[size_t(k)];
            classes[size_t(g)] = SameSizeSearch(paths, files, names, stop).run(sameSize[g]);
            step(sameSizeGiven[g]);
        },
        stop, [] { useOwnDescriptorTable(); });
    if (cancelled)
        return {};
    for (QList<QList<qsizetype>>& c : classes)
        found.append(std::move(c));

    // Each group oldest file first, each file's names in path order.
    const auto byPath = [&](qsizetype a, qsizetype b) { return paths[a] < paths[b]; };
    QList<IndexGroup> groups;
    groups.reserve(found.size());
    for (QList<qsizetype>& g : found) {
        for (qsizetype f : g) {
            const auto own = names.begin() + files[size_t(f)].firstName;
            std::sort(own, own + files[size_t(f)].nameCount, byPath);
        }
        std::stable_sort(g.begin(), g.end(), [&](qsizetype a, qsizetype b) {
            const File& fa = files[size_t(a)];
            const File& fb = files[size_t(b)];
            return fa.facts.modified != fb.facts.modified
                       ? fa.facts.modified < fb.facts.modified
                       : byPath(names[size_t(fa.firstName)], names[size_t(fb.firstName)]);
        });
        IndexGroup group;
        group.reserve(g.size());
        for (qsizetype f : g) {
            const auto own = names.cbegin() + files[size_t(f)].firstName;
            group.append(QList<qsizetype>(own, own + files[size_t(f)].nameCount));
        }
        groups.append(std::move(group));
    }
    return pathGroupsInGivenOrder(paths, groups);
}

QList<DuplicateGroup> pathGroupsInGivenOrder(const QStringList& paths,
                                             const QList<IndexGroup>& groups)
{
    std::vector<std::pair<qsizetype, const IndexGroup*>> ordered;
    for (const IndexGroup& g : groups) {
        qsizetype first = -1;
        for (const QList<qsizetype>& file : g)
            for (qsizetype i : file)
                if (first < 0 || i < first)
                    first = i;
        if (first >= 0)
            ordered.emplace_back(first, &g);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<DuplicateGroup> result;
    result.reserve(qsizetype(ordered.size()));
    for (const auto& [first, group] : ordered) {
        DuplicateGroup files;
        files.reserve(group->size());
        for (const QList<qsizetype>& file : *group) {
            QStringList names;
            names.reserve(file.size());
            for (qsizetype i : file)
                names.append(paths[i]);
            files.append(std::move(names));
        }
        result.append(std::move(files));
    }
    return result;
}

} // namespace lmx
