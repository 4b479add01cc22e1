#include "access/JetEntryOrder.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace lmx {
namespace {

// How many bytes a and b share from their start, at most limit.
qsizetype sharedPrefix(QByteArrayView a, QByteArrayView b, qsizetype limit)
{
    const qsizetype n = std::min({limit, a.size(), b.size()});
    qsizetype k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + k, 8);
        std::memcpy(&y, b.data() + k, 8);
        if (x != y)
            return k + std::countr_zero(qToLittleEndian(x ^ y)) / 8;
    }
    if (k == n)
        return n;
    if (n < 8) {
        while (k < n && a[k] == b[k])
            ++k;
        return k;
    }
    // The last eight bytes, overlapping those compared: their first difference is past k.
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + n - 8, 8);
    std::memcpy(&y, b.data() + n - 8, 8);
    return x == y ? n : n - 8 + std::countr_zero(qToLittleEndian(x ^ y)) / 8;
}

// The eight key bytes from `from` on, big-endian, zeros past the key's end.
std::uint64_t headAt(QByteArrayView key, qsizetype from)
{
    if (key.size() >= from + 8)
        return qFromBigEndian<std::uint64_t>(key.data() + from);
    const qsizetype left = key.size() - from;
    if (left <= 0)
        return 0;
    if (key.size() >= 8)
        return qFromBigEndian<std::uint64_t>(key.data() + key.size() - 8) << (8 * (8 - left));
    std::uint64_t head = 0;
    for (qsizetype k = from; k < from + 8; ++k)
        head = (head << 8) | (k < key.size() ? std::uint8_t(key[k]) : 0u);
    return head;
}

// Up to this many runs are merged (three passes at most); more are sorted by radix.
constexpr size_t kMergedRuns = 8;

} // namespace

void JetEntryOrder::sort(const JetIndexKeys& keys, size_t first)
{
    m_keys = &keys;
    m_shared = first < keys.size() ? keys.key(first).size() : 0;
    for (size_t e = first + 1; e < keys.size() && m_shared > 0; ++e)
        m_shared = sharedPrefix(keys.key(first), keys.key(e), m_shared);
    m_items.clear();
    for (size_t e = first; e < keys.size(); ++e) {
        const QByteArrayView key = keys.key(e);
        m_items.push_back({headAt(key, m_shared), std::uint32_t(e), std::uint16_t(key.size())});
    }

    // Rows come in page order, so keys that repeat or grow with the rows are in order already,
    // or come in a few such runs (names numbered without leading zeros).
    m_runs.assign(1, 0);
    for (size_t k = 1; k < m_items.size() && m_runs.size() <= kMergedRuns; ++k)
        if (less(m_items[k], m_items[k - 1]))
            m_runs.push_back(k);
    if (m_runs.size() > kMergedRuns)
        radixSort();
    else if (m_runs.size() > 1)
        mergeRuns();

    m_entries.resize(m_items.size());
    m_repeatsKey.resize(m_items.size());
    for (size_t k = 0; k < m_items.size(); ++k) {
        m_entries[k] = m_items[k].entry;
        m_repeatsKey[k] = k > 0 && sameKey(m_items[k - 1], m_items[k]);
    }
}

// Both keys end within their heads: past the shared prefix the heads hold them whole.
bool JetEntryOrder::bothWithinHeads(const Item& a, const Item& b) const
{
    return a.length <= m_shared + 8 && b.length <= m_shared + 8;
}

bool JetEntryOrder::less(const Item& a, const Item& b) const
{
    if (a.head != b.head)
        return a.head < b.head;
    if (bothWithinHeads(a, b)) {
        // Equal heads: the shorter key is a prefix of the longer one, or they are equal.
        if (a.length != b.length)
            return a.length < b.length;
        return m_keys->rowLess(a.entry, b.entry);
    }
    return m_keys->less(a.entry, b.entry);
}

bool JetEntryOrder::sameKey(const Item& a, const Item& b) const
{
    if (a.head != b.head || a.length != b.length)
        return false;
    return bothWithinHeads(a, b) || m_keys->key(a.entry) == m_keys->key(b.entry);
}

// The shortest pair of neighbouring runs merged first, until one run is left: runs of very
// different lengths (9, 90, 900... names) cost little more than one pass.
void JetEntryOrder::mergeRuns()
{
    const auto byKey = [this](const Item& a, const Item& b) { return less(a, b); };
    const auto at = [this](size_t k) { return m_items.begin() + std::ptrdiff_t(k); };
    m_runs.push_back(m_items.size());
    while (m_runs.size() > 2) {
        size_t shortest = 0;
        for (size_t r = 1; r + 2 < m_runs.size(); ++r)
            if (m_runs[r + 2] - m_runs[r] < m_runs[shortest + 2] - m_runs[shortest])
                shortest = r;
        std::inplace_merge(at(m_runs[shortest]), at(m_runs[shortest + 1]), at(m_runs[shortest + 2]),
                           byKey);
        m_runs.erase(m_runs.begin() + std::ptrdiff_t(shortest + 1));
    }
}

// By the eight bytes, a byte at a time from the last (stable, so equal ones keep the rows'
// order); then what they leave equal by the whole key.
void JetEntryOrder::radixSort()
{
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const Item& item : m_items)
        for (int b = 0; b < 8; ++b)
            ++counts[size_t(b)][(item.head >> (8 * b)) & 0xFF];
    m_spare.resize(m_items.size());
    for (int b = 0; b < 8; ++b) {
        const std::array<std::uint32_t, 256>& count = counts[size_t(b)];
        if (std::find(count.begin(), count.end(), m_items.size()) != count.end())
            continue; // the same byte everywhere
        std::array<size_t, 256> start{};
        for (size_t v = 1; v < start.size(); ++v)
            start[v] = start[v - 1] + count[v - 1];
        const int shift = 8 * b;
        for (const Item& item : m_items)
            m_spare[start[(item.head >> shift) & 0xFF]++] = item;
        m_items.swap(m_spare);
    }
    const auto byKey = [this](const Item& a, const Item& b) { return less(a, b); };
    for (size_t k = 0; k < m_items.size();) {
        size_t end = k + 1;
        while (end < m_items.size() && m_items[end].head == m_items[k].head)
            ++end;
        const auto from = m_items.begin() + std::ptrdiff_t(k);
        const auto to = m_items.begin() + std::ptrdiff_t(end);
        if (end - k > 1 && !std::is_sorted(from, to, byKey))
            std::sort(from, to, byKey);
        k = end;
    }
}

} // namespace lmx
