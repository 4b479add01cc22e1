#pragma once

#include <QByteArray>

#include <cstdint>
#include <tuple>

namespace lmx {

// One leaf entry of a Jet 4 index: the key bytes of its columns and the row it points to.
// Entries sort by their key bytes, then by the row's page and number; equal keys are what a
// unique index refuses.
struct JetIndexEntry
{
    QByteArray key;
    std::uint32_t page = 0; // 24 bits on disk
    std::uint8_t row = 0;

    friend bool operator<(const JetIndexEntry& a, const JetIndexEntry& b)
    {
        // QByteArray compares its bytes unsigned, a shorter prefix first.
        if (const int c = a.key.compare(b.key); c != 0)
            return c < 0;
        return std::tie(a.page, a.row) < std::tie(b.page, b.row);
    }
    friend bool operator==(const JetIndexEntry& a, const JetIndexEntry& b)
    {
        return a.key == b.key && a.page == b.page && a.row == b.row;
    }
};

} // namespace lmx
