#include "setops/IdenticalFiles.h"

#include "platform/FileIdentity.h"
#include "platform/FileNameBytes.h"
#include "platform/OwnDescriptorTable.h"
#include "platform/ParallelFor.h"

#include <QCryptographicHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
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
// The pieces of one size's files held at once stay below this; past it their digests are.
constexpr qint64 kMaxPieceBytes = 32 * 1024 * 1024;
constexpr qint64 kDigestBytes = 32;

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

struct Seen
{
    quint64 size;
    FileIdentity identity;
    qsizetype index;
};

// Stable, by size alone: a radix sort of a few passes, as many as the largest size needs.
void sortBySize(std::vector<Seen>& seen)
{
    constexpr int kBits = 11;
    quint64 largest = 0;
    for (const Seen& s : seen)
        largest = std::max(largest, s.size);
    std::vector<Seen> other(seen.size());
    for (int shift = 0; shift == 0 || (shift < 64 && (largest >> shift) != 0); shift += kBits) {
        std::vector<size_t> start((size_t(1) << kBits) + 1, 0);
        for (const Seen& s : seen)
            ++start[((s.size >> shift) & ((1u << kBits) - 1)) + 1];
        for (size_t d = 1; d < start.size(); ++d)
            start[d] += start[d - 1];
        for (const Seen& s : seen)
            other[start[(s.size >> shift) & ((1u << kBits) - 1)]++] = s;
        seen.swap(other);
    }
}

struct SizeGroup
{
    qsizetype firstFile;
    qsizetype fileCount;
    qsizetype given; // the paths given for its files
};

struct Member
{
    qsizetype file = -1;
    ReadOnlyFile reader;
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

    // The files `first` to `first + count` (all of one size).
    std::vector<std::vector<qsizetype>> run(qsizetype first, qsizetype count)
    {
        const qint64 size = m_files[size_t(first)].facts.size;
        std::vector<Candidates> open(1);
        open.front().reserve(size_t(count));
        for (qsizetype f = first; f < first + count; ++f)
            open.front().push_back(Member{f, {}});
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
            m_found.push_back({m.file});
    }

    void found(Candidates& c)
    {
        if (c.size() == 1) {
            leftAlone(c.front());
            return;
        }
        std::vector<qsizetype> files;
        files.reserve(c.size());
        for (const Member& m : c)
            files.push_back(m.file);
        m_found.push_back(std::move(files));
    }

    void splitByPiece(Candidates c, qint64 offset, qint64 length, std::vector<Candidates>& next)
    {
        const bool hold = qsizetype(c.size()) <= kMaxHeldOpen;
        // The pieces themselves, or for very many files their digests, side by side.
        const bool digests = qint64(c.size()) * length > kMaxPieceBytes;
        const qint64 keyLength = digests ? kDigestBytes : length;
        m_keys.resize(c.size() * size_t(keyLength));
        if (digests)
            m_piece.resize(size_t(length));
        const auto keyOf = [&](size_t k) { return m_keys.data() + k * size_t(keyLength); };
        std::vector<size_t> read;
        read.reserve(c.size());
        for (size_t k = 0; k < c.size(); ++k) {
            Member& m = c[k];
            char* into = digests ? m_piece.data() : keyOf(k);
            if (!openIfClosed(m) || !m.reader.readAt(offset, into, length)) {
                leftAlone(m);
                continue;
            }
            if (!hold)
                m.reader.close();
            if (digests) {
                const QByteArray digest = QCryptographicHash::hash(QByteArrayView(into, length),
                                                                   QCryptographicHash::Blake2b_256);
                std::copy(digest.cbegin(), digest.cend(), keyOf(k));
            }
            read.push_back(k);
        }
        // Equal pieces next to each other by their bytes (or digests): no weak hash to trust,
        // and no pair of many compared.
        const auto compare = [&](size_t a, size_t b) {
            return std::memcmp(keyOf(a), keyOf(b), size_t(keyLength));
        };
        std::sort(read.begin(), read.end(), [&](size_t a, size_t b) { return compare(a, b) < 0; });
        for (size_t at = 0; at < read.size();) {
            size_t end = at + 1;
            while (end < read.size() && compare(read[at], read[end]) == 0)
                ++end;
            if (end - at == 1) {
                leftAlone(c[read[at]]);
            } else {
                Candidates same;
                same.reserve(end - at);
                for (size_t k = at; k < end; ++k)
                    same.push_back(std::move(c[read[k]]));
                next.push_back(std::move(same));
            }
            at = end;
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
    std::vector<std::vector<qsizetype>> m_found;
    std::vector<char> m_keys;
    std::vector<char> m_piece;
};

} // namespace

QList<DuplicateGroup> findIdenticalFiles(const QStringList& paths, const FileProgress& progress)
{
    const qsizetype n = paths.size();
    std::vector<std::optional<RegularFileFacts>> facts(static_cast<size_t>(n));
    qsizetype done = 0;
    std::atomic<bool> cancelled{false};
    std::mutex reporting;
    // Counted under the lock that reports it, so that the counts reach `progress` in order.
    const auto step = [&](qsizetype count) {
        const std::scoped_lock lock(reporting);
        done += count;
        if (progress && !cancelled && !progress(done, n))
            cancelled = true;
    };
    const std::function<bool()> stop = [&] { return cancelled.load(); };

    // A run of paths to each thread at a time: one shared counter taken per path, and
    // neighbouring facts written by different threads, would cost more than the stat.
    constexpr qsizetype kRun = 64;
    parallelFor((n + kRun - 1) / kRun,
                [&](qsizetype run) {
                    for (qsizetype i = run * kRun; i < std::min(n, (run + 1) * kRun); ++i)
                        facts[size_t(i)] = regularFileFacts(paths[i]);
                    if ((run & 3) == 0)
                        step(0);
                },
                stop);
    if (cancelled)
        return {};

    // The regular files by size, then inode, then as given; what follows on one thread is
    // kept to a few passes over flat arrays, since under load it waits longest.
    std::vector<Seen> seen;
    seen.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        if (facts[size_t(i)])
            seen.push_back(Seen{quint64(facts[size_t(i)]->size), facts[size_t(i)]->identity, i});
    sortBySize(seen);

    // Each file once, by all its names; the files of one size side by side, and a size of one
    // file needs no reading.
    std::vector<File> files;
    files.reserve(seen.size());
    std::vector<qsizetype> names; // of each file in turn, in the order given
    names.reserve(seen.size());
    std::vector<std::vector<qsizetype>> alone; // files of several names, alone in their size
    std::vector<SizeGroup> sameSize;
    qsizetype settled = n - qsizetype(seen.size());
    for (size_t at = 0; at < seen.size();) {
        size_t end = at + 1;
        while (end < seen.size() && seen[end].size == seen[at].size)
            ++end;
        if (end - at > 1)
            std::stable_sort(seen.begin() + qsizetype(at), seen.begin() + qsizetype(end),
                             [](const Seen& a, const Seen& b) { return a.identity < b.identity; });
        const qsizetype firstFile = qsizetype(files.size());
        for (size_t k = at; k < end; ++k) {
            const qsizetype i = seen[k].index;
            if (k > at && seen[k].identity == seen[k - 1].identity) {
                File& file = files.back();
                const auto own = names.cbegin() + file.firstName;
                if (std::none_of(own, own + file.nameCount,
                                 [&](qsizetype other) { return paths[other] == paths[i]; })) {
                    names.push_back(i);
                    ++file.nameCount;
                }
                continue;
            }
            files.push_back(File{qsizetype(names.size()), 1, *facts[size_t(i)]});
            names.push_back(i);
        }
        const qsizetype fileCount = qsizetype(files.size()) - firstFile;
        if (fileCount > 1) {
            sameSize.push_back(SizeGroup{firstFile, fileCount, qsizetype(end - at)});
        } else {
            if (files.back().nameCount > 1)
                alone.push_back({firstFile});
            settled += qsizetype(end - at);
        }
        at = end;
    }
    step(settled);
    // The costliest first, so that no thread is left with a large one at the end.
    const auto cost = [&](const SizeGroup& g) {
        return qint64(g.fileCount) * std::max<qint64>(files[size_t(g.firstFile)].facts.size, 1);
    };
    std::stable_sort(sameSize.begin(), sameSize.end(),
                     [&](const SizeGroup& a, const SizeGroup& b) { return cost(a) > cost(b); });

    // Each group made up where it was found, oldest file first, each file's names in path
    // order, with the index of its earliest name.
    const auto groupOf = [&](std::vector<qsizetype>& found) {
        std::sort(found.begin(), found.end(), [&](qsizetype a, qsizetype b) {
            const File& fa = files[size_t(a)];
            const File& fb = files[size_t(b)];
            if (fa.facts.modified != fb.facts.modified)
                return fa.facts.modified < fb.facts.modified;
            return paths[names[size_t(fa.firstName)]] < paths[names[size_t(fb.firstName)]];
        });
        FoundGroup group;
        group.files.reserve(qsizetype(found.size()));
        for (qsizetype f : found) {
            const File& file = files[size_t(f)];
            std::vector<qsizetype> own(names.cbegin() + file.firstName,
                                       names.cbegin() + file.firstName + file.nameCount);
            if (group.first < 0 || own.front() < group.first)
                group.first = own.front();
            std::sort(own.begin(), own.end(),
                      [&](qsizetype a, qsizetype b) { return paths[a] < paths[b]; });
            QStringList shown;
            shown.reserve(qsizetype(own.size()));
            for (qsizetype i : own)
                shown.append(paths[i]);
            group.files.append(std::move(shown));
        }
        return group;
    };
    std::vector<std::vector<FoundGroup>> found(sameSize.size());
    parallelFor(
        qsizetype(sameSize.size()),
        [&](qsizetype k) {
            const SizeGroup& g = sameSize[size_t(k)];
            for (std::vector<qsizetype>& c :
                 SameSizeSearch(paths, files, names, stop).run(g.firstFile, g.fileCount))
                found[size_t(k)].push_back(groupOf(c));
            step(g.given);
        },
        stop, [] { useOwnDescriptorTable(); });
    if (cancelled)
        return {};
    std::vector<FoundGroup> groups;
    for (std::vector<qsizetype>& f : alone)
        groups.push_back(groupOf(f));
    for (std::vector<FoundGroup>& g : found)
        std::move(g.begin(), g.end(), std::back_inserter(groups));
    return inGivenOrder(std::move(groups));
}

QList<DuplicateGroup> inGivenOrder(std::vector<FoundGroup> groups)
{
    std::sort(groups.begin(), groups.end(),
              [](const FoundGroup& a, const FoundGroup& b) { return a.first < b.first; });
    QList<DuplicateGroup> result;
    result.reserve(qsizetype(groups.size()));
    for (FoundGroup& g : groups)
        result.append(std::move(g.files));
    return result;
}

} // namespace lmx
