#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace lmx {

// For each hash, the later ones (by index) that differ from it in at most `distance` (below 64)
// bits, in
// index order. Two such hashes agree wholly in at least one of `distance` + 1 slices of their
// bits, so only hashes that share a slice are compared: far fewer than every pair, unless
// most hashes are alike. Runs on every core.
std::vector<std::vector<qsizetype>> closeHashes(const std::vector<std::uint64_t>& hashes,
                                                int distance);

} // namespace lmx
