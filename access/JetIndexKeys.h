#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lmx {

// The leaf entries of one Jet 4 index, their key bytes one after the other in one buffer: an
// entry is its key and the row it points to. Entries order by their key bytes (unsigned, a
// shorter prefix first), then by the row's page and number; equal keys are what a unique
// index refuses.
class JetIndexKeys
{
public:
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void reserve(size_t entries, qsizetype bytes);

    QByteArrayView key(size_t i) const
    {
        const Entry& e = m_entries[i];
        return QByteArrayView(m_bytes.constData() + e.offset, e.length);
    }
    std::uint32_t page(size_t i) const { return m_entries[i].page; }
    std::uint8_t row(size_t i) const { return m_entries[i].row; }

    void add(QByteArrayView key, std::uint32_t page, std::uint8_t row);
    // A key is encoded straight into the buffer: bytes() past keysEnd() is the next key, made
    // an entry by addEncoded() or dropped by dropEncoded().
    QByteArray& bytes() { return m_bytes; }
    qsizetype keysEnd() const { return m_keysEnd; }
    void addEncoded(std::uint32_t page, std::uint8_t row);
    void dropEncoded() { m_bytes.truncate(m_keysEnd); }
    QByteArrayView encoded() const
    {
        return QByteArrayView(m_bytes.constData() + m_keysEnd, m_bytes.size() - m_keysEnd);
    }

    // Three-way comparison of entries i and j, both of this store.
    int compare(size_t i, size_t j) const
    {
        const Entry& a = m_entries[i];
        const Entry& b = m_entries[j];
        const size_t common = std::min(a.length, b.length);
        if (const int c =
                std::memcmp(m_bytes.constData() + a.offset, m_bytes.constData() + b.offset, common);
            c != 0)
            return c;
        if (a.length != b.length)
            return a.length < b.length ? -1 : 1;
        if (a.page != b.page)
            return a.page < b.page ? -1 : 1;
        if (a.row != b.row)
            return a.row < b.row ? -1 : 1;
        return 0;
    }
    bool less(size_t i, size_t j) const { return compare(i, j) < 0; }
    // The order of entries of equal keys: by the row they point to.
    bool rowLess(size_t i, size_t j) const
    {
        const Entry& a = m_entries[i];
        const Entry& b = m_entries[j];
        return a.page != b.page ? a.page < b.page : a.row < b.row;
    }

private:
    struct Entry
    {
        std::uint32_t offset = 0;
        std::uint32_t page = 0; // 24 bits on disk
        std::uint16_t length = 0;
        std::uint8_t row = 0;
    };
    QByteArray m_bytes;
    qsizetype m_keysEnd = 0;
    std::vector<Entry> m_entries;
};

} // namespace lmx
