#pragma once

#include "imaging/ImageDecoder.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace lmx::fuzz {

// The row reader `Reader` over arbitrary bytes: a picture within the budget and the side, no
// larger than the picture it claims, with a working size the budget holds; or none. (What it
// declines goes to Qt's reader, not fuzzed here.)
template <class Reader> int readRowsWithinBounds(const std::uint8_t* data, std::size_t size)
{
    constexpr qint64 kBudget = 64LL << 20;
    constexpr int kSide = 48;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    const ImageDecoder::Result r = Reader::decode(buffer, kSide, kBudget);
    if (r.ok() && (r.fullSize.isEmpty() || r.image.width() > kSide || r.image.height() > kSide ||
                   r.image.width() > r.fullSize.width() || r.image.height() > r.fullSize.height()))
        std::abort();
    const qint64 working = Reader::workingBytes(buffer, kSide);
    if (r.ok() && (working <= 0 || working > kBudget))
        std::abort();
    return 0;
}

} // namespace lmx::fuzz
