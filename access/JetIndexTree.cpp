#include "access/JetIndexTree.h"

#include "access/AccessError.h"

#include <QtEndian>

#include <algorithm>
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

struct NodeEntry
{
    JetIndexEntry entry;
    std::uint32_t child = 0;
};

struct ParsedPage
{
    bool leaf = false;
    std::uint32_t tail = 0;
    std::vector<JetIndexEntry> leafEntries;
    std::vector<NodeEntry> nodeEntries;
};

ParsedPage parsePage(const QByteArray& b, std::uint32_t number, std::uint32_t tdefPage)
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
    QByteArray prefix;
    int last = 0;
    for (int i = 0; i < kMaskSize; ++i) {
        const auto mask = std::uint8_t(b[kMaskOffset + i]);
        for (int bit = 0; bit < 8; ++bit) {
            if (!(mask & (1 << bit)))
                continue;
            const int end = i * 8 + bit;
            if (end > kPageSize - kEntriesOffset || end <= last)
                throw AccessError(QStringLiteral("index page %1: entry past the page").arg(number));
            QByteArray full = b.mid(kEntriesOffset + last, end - last);
            if (out.leafEntries.empty() && out.nodeEntries.empty()) {
                if (prefixLength > full.size())
                    throw AccessError(QStringLiteral("index page %1: prefix too long").arg(number));
                prefix = full.left(prefixLength);
            } else {
                full.prepend(prefix);
            }
            if (full.size() < trailing + 1)
                throw AccessError(QStringLiteral("index page %1: entry too short").arg(number));
            const qsizetype keyLength = full.size() - trailing;
            JetIndexEntry e;
            e.key = full.left(keyLength);
            e.page = bigEndian24(full.constData() + keyLength);
            e.row = std::uint8_t(full[keyLength + 3]);
            if (out.leaf) {
                out.leafEntries.push_back(std::move(e));
            } else {
                const std::uint32_t child =
                    qFromBigEndian<std::uint32_t>(full.constData() + keyLength + kRowPointer);
                out.nodeEntries.push_back({std::move(e), child});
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

QByteArray serialize(bool leaf, std::uint32_t tdefPage, std::uint32_t prev, std::uint32_t next,
                     std::uint32_t tail, const std::vector<NodeEntry>& stored)
{
    QByteArray b(kPageSize, '\0');
    b[0] = char(leaf ? kLeafPage : kNodePage);
    b[1] = char(0x01);
    put32(b, 4, tdefPage);
    put32(b, kPrevOffset, prev);
    put32(b, kNextOffset, next);
    put32(b, kTailOffset, tail);
    // No shared prefix: every entry is written whole, as the readers of these files expect
    // of pages that have room.
    int total = 0;
    for (const NodeEntry& n : stored) {
        const JetIndexEntry& e = n.entry;
        char* at = b.data() + kEntriesOffset + total;
        std::copy(e.key.cbegin(), e.key.cend(), at);
        at += e.key.size();
        at[0] = char((e.page >> 16) & 0xFF);
        at[1] = char((e.page >> 8) & 0xFF);
        at[2] = char(e.page & 0xFF);
        at[3] = char(e.row);
        if (!leaf)
            qToBigEndian<std::uint32_t>(n.child, at + kRowPointer);
        total += int(e.key.size()) + kRowPointer + (leaf ? 0 : kChildPointer);
        b[kMaskOffset + total / 8] =
            char(std::uint8_t(b[kMaskOffset + total / 8]) | (1 << (total % 8)));
    }
    qToLittleEndian<std::uint16_t>(std::uint16_t(kPageSize - kEntriesOffset - total), b.data() + 2);
    return b;
}

// One page of the new tree before it has a number.
struct Planned
{
    bool leaf = true;
    std::vector<JetIndexEntry> entries; // leaf
    std::vector<int> children;          // node: indexes into the level below
    JetIndexEntry last;                 // last leaf entry under this page
    std::uint32_t number = 0;
    std::uint32_t prev = 0;
    std::uint32_t next = 0;
};

int leafSize(const JetIndexEntry& e)
{
    return int(e.key.size()) + kRowPointer;
}
int nodeSize(const JetIndexEntry& e)
{
    return leafSize(e) + kChildPointer;
}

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
        const ParsedPage page = parsePage(pageAt(p), p, tdefPage);
        if (page.leaf) {
            out.entries.insert(out.entries.end(), page.leafEntries.begin(), page.leafEntries.end());
            return;
        }
        if (page.nodeEntries.empty() && page.tail == 0)
            throw AccessError(QStringLiteral("index node page %1 without children").arg(p));
        for (const NodeEntry& n : page.nodeEntries)
            visit(n.child, depth + 1);
        if (page.tail != 0)
            visit(page.tail, depth + 1);
    };
    visit(root, 0);
    for (size_t i = 1; i < out.entries.size(); ++i)
        if (!(out.entries[i - 1] < out.entries[i]))
            throw AccessError(QStringLiteral("index entries out of order"));
    return out;
}

std::map<std::uint32_t, QByteArray>
JetIndexTree::write(const std::vector<JetIndexEntry>& entries, std::uint32_t root,
                    std::uint32_t tdefPage, std::vector<std::uint32_t> reuse,
                    const std::function<std::uint32_t()>& allocate,
                    std::vector<std::uint32_t>& unused)
{
    std::map<std::uint32_t, QByteArray> pages;
    reuse.erase(std::remove(reuse.begin(), reuse.end(), root), reuse.end());
    std::sort(reuse.begin(), reuse.end());
    size_t nextReuse = 0;
    auto number = [&]() {
        if (nextReuse < reuse.size())
            return reuse[nextReuse++];
        return allocate();
    };

    // Leaves, filled in key order.
    std::vector<std::vector<Planned>> levels(1);
    int used = 0;
    for (const JetIndexEntry& e : entries) {
        // A node page must take at least one entry and its tail.
        if (nodeSize(e) > kEntryRoom)
            throw AccessError(QStringLiteral("index key too long for a page"));
        std::vector<Planned>& leaves = levels[0];
        if (leaves.empty() || used + leafSize(e) > kEntryRoom) {
            leaves.push_back({});
            used = 0;
        }
        leaves.back().entries.push_back(e);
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

    for (size_t l = 0; l < levels.size(); ++l) {
        for (const Planned& p : levels[l]) {
            std::vector<NodeEntry> stored;
            std::uint32_t tail = 0;
            if (p.leaf) {
                for (const JetIndexEntry& e : p.entries)
                    stored.push_back({e, 0});
            } else {
                const std::vector<Planned>& below = levels[l - 1];
                const size_t keep = p.children.size() > 1 ? p.children.size() - 1 : 1;
                for (size_t k = 0; k < keep; ++k) {
                    const Planned& child = below[size_t(p.children[k])];
                    stored.push_back({child.last, child.number});
                }
                if (p.children.size() > 1)
                    tail = below[size_t(p.children.back())].number;
            }
            pages[p.number] = serialize(p.leaf, tdefPage, p.prev, p.next, tail, stored);
        }
    }
    return pages;
}

} // namespace lmx
