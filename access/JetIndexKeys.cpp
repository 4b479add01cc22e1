#include "access/JetIndexKeys.h"

#include "access/AccessError.h"

namespace lmx {
namespace {

// No key is longer than a page; a buffer past 4 GiB would not fit the offsets.
constexpr qsizetype kMaxKeyLength = 0xFFFF;
constexpr qsizetype kMaxBytes = 0xFFFFFFFF;

} // namespace

void JetIndexKeys::reserve(size_t entries, qsizetype bytes)
{
    m_entries.reserve(entries);
    m_bytes.reserve(bytes);
}

void JetIndexKeys::add(QByteArrayView key, std::uint32_t page, std::uint8_t row)
{
    dropEncoded();
    m_bytes.append(key.data(), key.size());
    addEncoded(page, row);
}

void JetIndexKeys::addEncoded(std::uint32_t page, std::uint8_t row)
{
    const qsizetype length = m_bytes.size() - m_keysEnd;
    if (length > kMaxKeyLength || m_bytes.size() > kMaxBytes)
        throw AccessError(QStringLiteral("index key too long"));
    m_entries.push_back({std::uint32_t(m_keysEnd), page, std::uint16_t(length), row});
    m_keysEnd = m_bytes.size();
}

} // namespace lmx
