#include "imaging/CloseHashes.h"

#include "platform/ParallelFor.h"

#include <algorithm>
#include <bit>

namespace lmx {

std::vector<std::vector<qsizetype>> closeHashes(const std::vector<std::uint64_t>& hashes,
                                                int distance)
{
    const qsizetype n = qsizetype(hashes.size());
    std::vector<std::vector<qsizetype>> close(hashes.size());
    if (n < 2 || distance < 0)
        return close;
    const int slices = std::min(distance + 1, 64);
    struct Keyed
    {
        std::uint64_t slice;
        qsizetype index;
        bool operator<(const Keyed& o) const
        {
            return slice != o.slice ? slice < o.slice : index < o.index;
        }
    };
    // Per slice: the hashes ordered by that slice's bits, then by index, and where each lies.
    std::vector<std::vector<Keyed>> ordered(size_t(slices), std::vector<Keyed>(hashes.size()));
    std::vector<std::vector<qsizetype>> at(size_t(slices), std::vector<qsizetype>(hashes.size()));
    parallelFor(slices, [&](qsizetype s) {
        const int low = int(s * 64 / slices), high = int((s + 1) * 64 / slices);
        const std::uint64_t mask =
            high - low == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << (high - low)) - 1);
        std::vector<Keyed>& keyed = ordered[size_t(s)];
        for (qsizetype i = 0; i < n; ++i)
            keyed[size_t(i)] = Keyed{(hashes[size_t(i)] >> low) & mask, i};
        std::sort(keyed.begin(), keyed.end());
        for (qsizetype p = 0; p < n; ++p)
            at[size_t(s)][size_t(keyed[size_t(p)].index)] = p;
    });
    parallelFor(n, [&](qsizetype i) {
        std::vector<qsizetype>& found = close[size_t(i)];
        for (int s = 0; s < slices; ++s) {
            const std::vector<Keyed>& keyed = ordered[size_t(s)];
            const std::uint64_t slice = keyed[size_t(at[size_t(s)][size_t(i)])].slice;
            // Those after it in the slice's order have larger indexes.
            for (size_t p = size_t(at[size_t(s)][size_t(i)]) + 1;
                 p < keyed.size() && keyed[p].slice == slice; ++p) {
                const qsizetype j = keyed[p].index;
                if (std::popcount(hashes[size_t(i)] ^ hashes[size_t(j)]) <= distance)
                    found.push_back(j);
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    });
    return close;
}

} // namespace lmx
