#pragma once

#include "imaging/ImageDecoder.h"
#include "imaging/ImageFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace lmx::fuzz {

// Bytes of one of the given formats decoded whole and reduced under a small budget: a picture
// comes out within it with facts that agree (a depth the formats can have), or nothing does.
// Other formats have targets of their own.
inline int decodeWithinBudget(const std::uint8_t* data, std::size_t size,
                              std::initializer_list<ImageFormat> formats,
                              std::initializer_list<int> depths = {24, 32})
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ImageFormat format = detectImageFormat(bytes);
    if (std::find(formats.begin(), formats.end(), format) == formats.end())
        return 0;
    constexpr qint64 kBudget = 64LL << 20;
    for (int side : {0, 48}) {
        const ImageDecoder::Result r = ImageDecoder::decodeData(bytes, side, kBudget);
        if (!r.ok())
            continue;
        if (r.fullSize.isEmpty() ||
            std::find(depths.begin(), depths.end(), r.depth) == depths.end())
            std::abort();
        if (qint64(r.image.width()) * r.image.height() * 4 > kBudget)
            std::abort();
        if (side > 0 && (r.image.width() > side || r.image.height() > side))
            std::abort();
    }
    return 0;
}

} // namespace lmx::fuzz
