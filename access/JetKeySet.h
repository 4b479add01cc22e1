#pragma once

#include "access/JetIndexKeys.h"

#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace lmx {

// The distinct keys among the entries of one JetIndexKeys, for the test a unique index makes
// of every new row: an open-addressing table of entry numbers, the keys' bytes staying in the
// store, which every call names.
class JetKeySet
{
public:
    bool contains(const JetIndexKeys& keys, QByteArrayView key) const;
    // Starts fetching the slot of a key that contains() will be asked about next.
    void prefetch(QByteArrayView key) const;
    // Entry i of keys, unless its key is there already. Every call names the same store.
    void insert(const JetIndexKeys& keys, size_t i) { insert(keys, i, keys.key(i)); }
    // The same with the entry's key at hand (its bytes in keys), which spares reading the entry.
    void insert(const JetIndexKeys& keys, size_t i, QByteArrayView key);
    // Room for this many keys without growing.
    void reserve(size_t keys);

private:
    static std::uint64_t hash(QByteArrayView key);
    size_t findSlot(const JetIndexKeys& keys, QByteArrayView key, std::uint64_t h) const;
    void grow(size_t slots);

    struct Slot
    {
        std::uint32_t entry = 0; // entry number + 1, 0 empty
        std::uint32_t hash = 0;  // its low half
    };
    std::vector<Slot> m_slots;
    // The last key prefetch() or contains() was given, with its hash.
    struct Probe
    {
        const char* data = nullptr;
        qsizetype size = 0;
        std::uint64_t hash = 0;
        size_t slot = 0; // where contains() found it or would put it
        bool slotKnown = false;
    };
    mutable Probe m_probe;
    size_t m_used = 0;
};

} // namespace lmx
