#pragma once

#include "access/JetIndexKeys.h"

#include <cstdint>
#include <vector>

namespace lmx {

// The entries of one index from a first one on, in key order: the new rows' entries, sorted
// once before they are merged with those of the tree. One object sorts index after index and
// keeps its buffers from one to the next.
class JetEntryOrder
{
public:
    void sort(const JetIndexKeys& keys, size_t first);

    const std::vector<std::uint32_t>& entries() const { return m_entries; }
    // Whether the key at position k of entries() equals the one before it.
    bool repeatsKey(size_t k) const { return m_repeatsKey[k] != 0; }

private:
    // An entry with the eight key bytes after the prefix all the keys share (a folder, a
    // word): those settle most comparisons.
    struct Item
    {
        std::uint64_t head;
        std::uint32_t entry;
        std::uint16_t length; // of the whole key
    };
    bool bothWithinHeads(const Item& a, const Item& b) const;
    bool less(const Item& a, const Item& b) const;
    bool sameKey(const Item& a, const Item& b) const;
    void mergeRuns();
    void radixSort();

    const JetIndexKeys* m_keys = nullptr;
    qsizetype m_shared = 0;
    std::vector<Item> m_items;
    std::vector<Item> m_spare;
    std::vector<size_t> m_runs; // where each run of ordered items starts
    std::vector<std::uint32_t> m_entries;
    std::vector<std::uint8_t> m_repeatsKey;
};

} // namespace lmx
