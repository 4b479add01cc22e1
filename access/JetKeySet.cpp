#include "access/JetKeySet.h"

#include <cstring>

namespace lmx {

std::uint64_t JetKeySet::hash(QByteArrayView key)
{
    // Eight bytes at a time, each step mixed; keys are short and come from one table.
    const char* p = key.data();
    qsizetype left = key.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ std::uint64_t(left);
    const auto mix = [&h](std::uint64_t word) {
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    };
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        mix(word);
    }
    if (left > 0 && key.size() >= 8) {
        // The last eight bytes, overlapping the words before.
        std::uint64_t word = 0;
        std::memcpy(&word, key.data() + key.size() - 8, 8);
        mix(word);
    } else if (left > 0) {
        std::uint64_t word = 0;
        for (qsizetype k = 0; k < left; ++k)
            word = (word << 8) | std::uint8_t(p[k]);
        mix(word);
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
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

void JetKeySet::insert(const JetIndexKeys& keys, size_t i)
{
    const QByteArrayView key = keys.key(i);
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
