#include "access/JetKeySet.h"

#include <QHashFunctions>

namespace lmx {

std::uint64_t JetKeySet::hash(QByteArrayView key)
{
    return qHashBits(key.data(), size_t(key.size()), 0);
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

bool JetKeySet::contains(const JetIndexKeys& keys, QByteArrayView key) const
{
    if (m_slots.empty())
        return false;
    return m_slots[findSlot(keys, key, hash(key))].entry != 0;
}

void JetKeySet::insert(const JetIndexKeys& keys, size_t i)
{
    if ((m_used + 1) * 2 > m_slots.size())
        grow();
    const QByteArrayView key = keys.key(i);
    const std::uint64_t h = hash(key);
    Slot& slot = m_slots[findSlot(keys, key, h)];
    if (slot.entry != 0)
        return;
    slot = {std::uint32_t(i + 1), std::uint32_t(h)};
    ++m_used;
}

void JetKeySet::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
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
