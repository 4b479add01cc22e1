#pragma once

#include "access/JetIndexKeys.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

namespace lmx {

// Reads and lays out the B-tree pages of one Jet 4 index: leaf pages (type 0x04) with the
// entries, node pages (0x03) above them whose entries repeat the last entry of each child
// but the last one, which is the page's "child tail". Leaves are chained from first to last;
// node pages only to their siblings under the same parent.
class JetIndexTree
{
public:
    using PageReader = std::function<const QByteArray&(std::uint32_t)>;

    struct Read
    {
        JetIndexKeys entries;             // in key order
        std::vector<std::uint32_t> pages; // every page of the tree, root first
    };
    // The whole tree from its root. Throws AccessError for anything inconsistent: a page of
    // another type or owner, a loop, entries out of order, a bit mask past the page.
    static Read read(const PageReader& pageAt, std::uint32_t root, std::uint32_t tdefPage);

    // Writes the pages of a tree holding the entries of keys in the given order (the key
    // order), rooted at root, into the buffers pageAt() gives. Further pages are taken from
    // reuse first, then from allocate(); pages of reuse left over are returned in unused.
    static void write(const JetIndexKeys& keys, const std::vector<std::uint32_t>& order,
                      std::uint32_t root, std::uint32_t tdefPage, std::vector<std::uint32_t> reuse,
                      const std::function<std::uint32_t()>& allocate,
                      const std::function<QByteArray&(std::uint32_t)>& pageAt,
                      std::vector<std::uint32_t>& unused);

    // Largest entry a page can take (key, row pointer and a node's child pointer included).
    static int maxEntrySize();
};

} // namespace lmx
