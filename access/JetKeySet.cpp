#include "access/JetKeySet.h"

#include <cstring>

namespace lmx {

namespace {

__extension__ typedef unsigned __int128 Product;

// The two halves of a full product folded: every bit of either factor reaches most of it.
std::uint64_t fold(std::uint64_t a, std::uint64_t b)
{
    const Product p = Product(a) * b;
    return std::uint64_t(p) ^ std::uint64_t(p >> 64);
}

std::uint64_t word(const char* p)
{
    std::uint64_t w = 0;
    std::memcpy(&w, p, 8);
    return w;
}

} // namespace

std::uint64_t JetKeySet::hash(QByteArrayView key)
{
    // Sixteen bytes a step, one multiplication each; keys are short and come from one table.
    constexpr std::uint64_t k0 = 0xA0761D6478BD642Full;
    constexpr std::uint64_t k1 = 0xE7037ED1A0B428DBull;
    constexpr std::uint64_t k2 = 0x8EBC6AF09C88C6E3ull;
    const char* p = key.data();
    const qsizetype size = key.size();
    std::uint64_t h = k0 ^ std::uint64_t(size);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (size >= 8) {
        const char* const end = p + size;
        for (; end - p > 16; p += 16)
            h = fold(word(p) ^ k1 ^ h, word(p + 8) ^ k2);
        // The last sixteen bytes, overlapping what came before (or the first eight).
        a = size >= 16 ? word(end - 16) : word(key.data());
        b = word(end - 8);
    } else {
        for (qsizetype k = 0; k < size; ++k)
            a = (a << 8) | std::uint8_t(p[k]);
    }
    return fold(fold(a ^ k1 ^ h, b ^ k2), k0 ^ std::uint64_t(size));
}

size_t JetKeySet::findSlot(const JetIndexKeys& keys, QByteArrayView key, std::uint64_t h) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t s = size_t(h) & mask;; s = (s + 1) & mask) {
        const Slot& slot = m_slots[s];
        if (slot.entry == 0)
            return s;
        if (slot.hash == std::uint32_t(h) && keys.key(slot.entry - 1) == key)
            return s;
    }
}

void JetKeySet::prefetch(QByteArrayView key) const
{
    const std::uint64_t h = hash(key);
    m_probe = {key.data(), key.size(), h};
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[size_t(h) & (m_slots.size() - 1)]);
}

bool JetKeySet::contains(const JetIndexKeys& keys, QByteArrayView key) const
{
    const bool probed = m_probe.data == key.data() && m_probe.size == key.size();
    const std::uint64_t h = probed ? m_probe.hash : hash(key);
    m_probe = {key.data(), key.size(), h};
    if (m_slots.empty())
        return false;
    const size_t s = findSlot(keys, key, h);
    m_probe.slot = s;
    m_probe.slotKnown = true;
    return m_slots[s].entry != 0;
}

void JetKeySet::insert(const JetIndexKeys& keys, size_t i, QByteArrayView key)
{
    // The key a row was checked with becomes its entry where it lies: its hash is known, and
    // its slot unless the table grows.
    const bool probed = m_probe.data == key.data() && m_probe.size == key.size();
    const std::uint64_t h = probed ? m_probe.hash : hash(key);
    bool slotKnown = probed && m_probe.slotKnown;
    const size_t known = m_probe.slot;
    m_probe = {};
    if ((m_used + 1) * 2 > m_slots.size()) {
        grow(m_slots.empty() ? 1024 : m_slots.size() * 2);
        slotKnown = false;
    }
    Slot& slot = m_slots[slotKnown ? known : findSlot(keys, key, h)];
    if (slot.entry != 0)
        return;
    slot = {std::uint32_t(i + 1), std::uint32_t(h)};
    ++m_used;
}

void JetKeySet::reserve(size_t keys)
{
    size_t slots = 1024;
    while (slots < keys * 2)
        slots *= 2;
    if (slots > m_slots.size())
        grow(slots);
}

void JetKeySet::grow(size_t slots)
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(slots, Slot{});
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.entry == 0)
            continue;
        size_t s = slot.hash & mask;
        while (m_slots[s].entry != 0)
            s = (s + 1) & mask;
        m_slots[s] = slot;
    }
}

} // namespace lmx
