#include "access/JetIndexTree.h"

#include "access/AccessError.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <set>

namespace lmx {
namespace {

constexpr int kPageSize = 4096;
constexpr std::uint8_t kNodePage = 0x03;
constexpr std::uint8_t kLeafPage = 0x04;
constexpr int kPrevOffset = 12;
constexpr int kNextOffset = 16;
constexpr int kTailOffset = 20;
constexpr int kPrefixOffset = 24;
constexpr int kMaskOffset = 27;
constexpr int kMaskSize = 453;
constexpr int kEntriesOffset = kMaskOffset + kMaskSize; // 480
// What the entries of one page may take: the room after the mask, and no more than its bits
// can mark.
constexpr int kEntryRoom = std::min(kPageSize - kEntriesOffset, kMaskSize * 8);
constexpr int kRowPointer = 4; // page (3 bytes) and row, big-endian
constexpr int kChildPointer = 4;
constexpr int kMaxDepth = 16;

std::uint32_t bigEndian24(const char* p)
{
    return (std::uint32_t(std::uint8_t(p[0])) << 16) | (std::uint32_t(std::uint8_t(p[1])) << 8) |
           std::uint32_t(std::uint8_t(p[2]));
}

// What a page holds: for a leaf, its entries appended to a store; for a node, its children.
struct ParsedPage
{
    bool leaf = false;
    std::uint32_t tail = 0;
    std::vector<std::uint32_t> children; // node entries' child pages, in order
};

ParsedPage parsePage(const QByteArray& b, std::uint32_t number, std::uint32_t tdefPage,
                     JetIndexKeys& leafEntries)
{
    if (b.size() != kPageSize)
        throw AccessError(QStringLiteral("index page %1 short").arg(number));
    const auto type = std::uint8_t(b[0]);
    if (type != kLeafPage && type != kNodePage)
        throw AccessError(QStringLiteral("page %1 is not an index page").arg(number));
    if (qFromLittleEndian<std::uint32_t>(b.constData() + 4) != tdefPage)
        throw AccessError(QStringLiteral("index page %1 of another table").arg(number));
    ParsedPage out;
    out.leaf = type == kLeafPage;
    out.tail = qFromLittleEndian<std::uint32_t>(b.constData() + kTailOffset);
    if (out.leaf && out.tail != 0)
        throw AccessError(QStringLiteral("leaf page %1 with a child tail").arg(number));
    const int prefixLength = qFromLittleEndian<std::uint16_t>(b.constData() + kPrefixOffset);
    const int trailing = kRowPointer + (out.leaf ? 0 : kChildPointer);
    const char* entries = b.constData() + kEntriesOffset;
    // Each entry is assembled whole (the shared prefix, then its own bytes) at the end of the
    // store's buffer; a leaf's becomes an entry, a node's is dropped once its child is read.
    QByteArray& full = leafEntries.bytes();
    int last = 0;
    bool first = true;
    for (int i = 0; i < kMaskSize; ++i) {
        const auto mask = std::uint8_t(b[kMaskOffset + i]);
        for (int bit = 0; mask != 0 && bit < 8; ++bit) {
            if (!(mask & (1 << bit)))
                continue;
            const int end = i * 8 + bit;
            if (end > kPageSize - kEntriesOffset || end <= last)
                throw AccessError(QStringLiteral("index page %1: entry past the page").arg(number));
            leafEntries.dropEncoded();
            const qsizetype at = full.size();
            if (first) {
                if (prefixLength > end - last)
                    throw AccessError(QStringLiteral("index page %1: prefix too long").arg(number));
                first = false;
            } else {
                full.append(entries, prefixLength);
            }
            full.append(entries + last, end - last);
            const qsizetype length = full.size() - at;
            if (length < trailing + 1) {
                leafEntries.dropEncoded();
                throw AccessError(QStringLiteral("index page %1: entry too short").arg(number));
            }
            const char* tailBytes = full.constData() + at + length - trailing;
            if (out.leaf) {
                const std::uint32_t rowPage = bigEndian24(tailBytes);
                const auto row = std::uint8_t(tailBytes[3]);
                full.chop(kRowPointer);
                leafEntries.addEncoded(rowPage, row);
            } else {
                out.children.push_back(qFromBigEndian<std::uint32_t>(tailBytes + kRowPointer));
                leafEntries.dropEncoded();
            }
            last = end;
        }
    }
    return out;
}

void put32(QByteArray& b, int at, std::uint32_t v)
{
    qToLittleEndian<std::uint32_t>(v, b.data() + at);
}

// A page of the tree: entries (store numbers) with their child pages when it is a node.
void serialize(QByteArray& b, bool leaf, std::uint32_t tdefPage, std::uint32_t prev,
               std::uint32_t next, std::uint32_t tail, const JetIndexKeys& keys,
               const std::uint32_t* stored, const std::uint32_t* children, size_t count)
{
    b.resize(kPageSize);
    b.fill('\0');
    char* const data = b.data();
    data[0] = char(leaf ? kLeafPage : kNodePage);
    data[1] = char(0x01);
    put32(b, 4, tdefPage);
    put32(b, kPrevOffset, prev);
    put32(b, kNextOffset, next);
    put32(b, kTailOffset, tail);
    // No shared prefix: every entry is written whole, as the readers of these files expect
    // of pages that have room.
    int total = 0;
    for (size_t k = 0; k < count; ++k) {
        const size_t e = stored[k];
        const QByteArrayView key = keys.key(e);
        char* at = data + kEntriesOffset + total;
        std::memcpy(at, key.data(), size_t(key.size()));
        at += key.size();
        const std::uint32_t page = keys.page(e);
        at[0] = char((page >> 16) & 0xFF);
        at[1] = char((page >> 8) & 0xFF);
        at[2] = char(page & 0xFF);
        at[3] = char(keys.row(e));
        if (!leaf)
            qToBigEndian<std::uint32_t>(children[k], at + kRowPointer);
        total += int(key.size()) + kRowPointer + (leaf ? 0 : kChildPointer);
        data[kMaskOffset + total / 8] =
            char(std::uint8_t(data[kMaskOffset + total / 8]) | (1 << (total % 8)));
    }
    qToLittleEndian<std::uint16_t>(std::uint16_t(kPageSize - kEntriesOffset - total), data + 2);
}

// One page of the new tree before it has a number.
struct Planned
{
    bool leaf = true;
    size_t begin = 0; // leaf: its entries, positions in the order
    size_t end = 0;
    std::vector<int> children; // node: indexes into the level below
    std::uint32_t last = 0;    // store number of the last leaf entry under this page
    std::uint32_t number = 0;
    std::uint32_t prev = 0;
    std::uint32_t next = 0;
};

} // namespace

int JetIndexTree::maxEntrySize()
{
    return kEntryRoom;
}

JetIndexTree::Read JetIndexTree::read(const PageReader& pageAt, std::uint32_t root,
                                      std::uint32_t tdefPage)
{
    Read out;
    std::set<std::uint32_t> seen;
    std::function<void(std::uint32_t, int)> visit = [&](std::uint32_t p, int depth) {
        if (depth > kMaxDepth || p == 0 || !seen.insert(p).second)
            throw AccessError(QStringLiteral("index tree loops or is too deep"));
        out.pages.push_back(p);
        const ParsedPage page = parsePage(pageAt(p), p, tdefPage, out.entries);
        if (page.leaf)
            return;
        if (page.children.empty() && page.tail == 0)
            throw AccessError(QStringLiteral("index node page %1 without children").arg(p));
        for (std::uint32_t child : page.children)
            visit(child, depth + 1);
        if (page.tail != 0)
            visit(page.tail, depth + 1);
    };
    visit(root, 0);
    for (size_t i = 1; i < out.entries.size(); ++i)
        if (!out.entries.less(i - 1, i))
            throw AccessError(QStringLiteral("index entries out of order"));
    return out;
}

void JetIndexTree::write(const JetIndexKeys& keys, const std::vector<std::uint32_t>& order,
                         std::uint32_t root, std::uint32_t tdefPage,
                         std::vector<std::uint32_t> reuse,
                         const std::function<std::uint32_t()>& allocate,
                         const std::function<QByteArray&(std::uint32_t)>& pageAt,
                         std::vector<std::uint32_t>& unused)
{
    reuse.erase(std::remove(reuse.begin(), reuse.end(), root), reuse.end());
    std::sort(reuse.begin(), reuse.end());
    size_t nextReuse = 0;
    auto number = [&]() {
        if (nextReuse < reuse.size())
            return reuse[nextReuse++];
        return allocate();
    };
    const auto leafSize = [&](std::uint32_t e) { return int(keys.key(e).size()) + kRowPointer; };
    const auto nodeSize = [&](std::uint32_t e) { return leafSize(e) + kChildPointer; };

    // Leaves, filled in key order.
    std::vector<std::vector<Planned>> levels(1);
    int used = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const std::uint32_t e = order[k];
        // A node page must take at least one entry and its tail.
        if (nodeSize(e) > kEntryRoom)
            throw AccessError(QStringLiteral("index key too long for a page"));
        std::vector<Planned>& leaves = levels[0];
        if (leaves.empty() || used + leafSize(e) > kEntryRoom) {
            leaves.push_back({});
            leaves.back().begin = k;
            used = 0;
        }
        leaves.back().end = k + 1;
        leaves.back().last = e;
        used += leafSize(e);
    }
    if (levels[0].empty())
        levels[0].push_back({}); // an empty index is one empty leaf

    // Node levels until one page holds them all. A node page keeps an entry for every child
    // but the last, which is its tail.
    while (levels.back().size() > 1) {
        const std::vector<Planned>& below = levels.back();
        std::vector<Planned> level;
        int stored = 0; // bytes of the entries of all children but the newest
        for (int c = 0; c < int(below.size()); ++c) {
            if (!level.empty()) {
                const Planned& page = level.back();
                const int withPrevious =
                    stored + nodeSize(below[size_t(page.children.back())].last);
                if (withPrevious <= kEntryRoom) {
                    level.back().children.push_back(c);
                    level.back().last = below[size_t(c)].last;
                    stored = withPrevious;
                    continue;
                }
            }
            Planned page;
            page.leaf = false;
            page.children.push_back(c);
            page.last = below[size_t(c)].last;
            level.push_back(std::move(page));
            stored = 0;
        }
        levels.push_back(std::move(level));
    }

    // Numbers: the root keeps its page, the others in order from the bottom.
    levels.back().front().number = root;
    for (size_t l = 0; l + 1 < levels.size(); ++l)
        for (Planned& p : levels[l])
            p.number = number();
    unused.assign(reuse.begin() + std::ptrdiff_t(nextReuse), reuse.end());

    // Siblings: every leaf with its neighbours, node pages only under the same parent.
    std::vector<Planned>& leaves = levels[0];
    for (size_t i = 0; i + 1 < leaves.size(); ++i) {
        leaves[i].next = leaves[i + 1].number;
        leaves[i + 1].prev = leaves[i].number;
    }
    for (size_t l = 1; l + 1 < levels.size(); ++l) {
        for (const Planned& parent : levels[l + 1]) {
            for (size_t k = 0; k + 1 < parent.children.size(); ++k) {
                Planned& a = levels[l][size_t(parent.children[k])];
                Planned& b = levels[l][size_t(parent.children[k + 1])];
                a.next = b.number;
                b.prev = a.number;
            }
        }
    }

    std::vector<std::uint32_t> stored;
    std::vector<std::uint32_t> children;
    for (size_t l = 0; l < levels.size(); ++l) {
        for (const Planned& p : levels[l]) {
            if (p.leaf) {
                serialize(pageAt(p.number), true, tdefPage, p.prev, p.next, 0, keys,
                          order.data() + p.begin, nullptr, p.end - p.begin);
                continue;
            }
            const std::vector<Planned>& below = levels[l - 1];
            const size_t keep = p.children.size() > 1 ? p.children.size() - 1 : 1;
            stored.clear();
            children.clear();
            for (size_t k = 0; k < keep; ++k) {
                const Planned& child = below[size_t(p.children[k])];
                stored.push_back(child.last);
                children.push_back(child.number);
            }
            const std::uint32_t tail =
                p.children.size() > 1 ? below[size_t(p.children.back())].number : 0;
            serialize(pageAt(p.number), false, tdefPage, p.prev, p.next, tail, keys, stored.data(),
                      children.data(), stored.size());
        }
    }
}

} // namespace lmx
