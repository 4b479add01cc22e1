#include "imaging/CloseHashes.h"

#include "platform/ParallelFor.h"

#include <algorithm>
#include <bit>

namespace lmx {
namespace {

// The whole hash beside its slice: the hashes that share a slice are read in a row.
struct Keyed
{
    std::uint64_t slice;
    std::uint64_t hash;
    qsizetype index;
    bool operator<(const Keyed& o) const
    {
        return slice != o.slice ? slice < o.slice : index < o.index;
    }
};

// The close pairs among the hashes that share a slice, from `begin` to `end` of its order,
// each pair with the smaller index first. Built twice, the popcount instruction chosen where
// the processor has it: counted in software, the bits are most of the time spent here.
__attribute__((target_clones("popcnt", "default"))) void
closeInRuns(const Keyed* begin, const Keyed* end, int distance,
            std::vector<std::pair<qsizetype, qsizetype>>& pairs)
{
    for (const Keyed* run = begin; run < end;) {
        const Keyed* runEnd = run + 1;
        while (runEnd < end && runEnd->slice == run->slice)
            ++runEnd;
        for (const Keyed* p = run; p < runEnd; ++p)
            for (const Keyed* q = p + 1; q < runEnd; ++q)
                if (std::popcount(p->hash ^ q->hash) <= distance)
                    pairs.emplace_back(p->index, q->index);
        run = runEnd;
    }
}

} // namespace

std::vector<std::vector<qsizetype>> closeHashes(const std::vector<std::uint64_t>& hashes,
                                                int distance)
{
    const qsizetype n = qsizetype(hashes.size());
    std::vector<std::vector<qsizetype>> close(hashes.size());
    if (n < 2 || distance < 0)
        return close;
    const int slices = std::min(distance + 1, 64);
    // Per slice: the hashes ordered by that slice's bits, then by index.
    std::vector<std::vector<Keyed>> ordered(size_t(slices), std::vector<Keyed>(hashes.size()));
    parallelFor(slices, [&](qsizetype s) {
        const int low = int(s * 64 / slices), high = int((s + 1) * 64 / slices);
        const std::uint64_t mask =
            high - low == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << (high - low)) - 1);
        std::vector<Keyed>& keyed = ordered[size_t(s)];
        for (qsizetype i = 0; i < n; ++i)
            keyed[size_t(i)] = Keyed{(hashes[size_t(i)] >> low) & mask, hashes[size_t(i)], i};
        std::sort(keyed.begin(), keyed.end());
    });
    // Each slice's order cut into parts at the starts of runs, for every core.
    constexpr qsizetype kParts = 16;
    std::vector<std::vector<std::pair<qsizetype, qsizetype>>> found(size_t(slices * kParts));
    parallelFor(slices * kParts, [&](qsizetype task) {
        const std::vector<Keyed>& keyed = ordered[size_t(task / kParts)];
        const auto runStart = [&](qsizetype p) {
            while (p > 0 && p < n && keyed[size_t(p)].slice == keyed[size_t(p - 1)].slice)
                ++p;
            return std::min(p, n);
        };
        const qsizetype part = task % kParts;
        const qsizetype begin = runStart(part * n / kParts);
        const qsizetype end = runStart((part + 1) * n / kParts);
        if (begin < end)
            closeInRuns(keyed.data() + begin, keyed.data() + end, distance, found[size_t(task)]);
    });
    for (const auto& pairs : found)
        for (const auto& [a, b] : pairs)
            close[size_t(a)].push_back(b);
    // A pair that shares several slices is found in each.
    for (std::vector<qsizetype>& c : close) {
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
    }
    return close;
}

} // namespace lmx
