// The decoding path of WebP through libwebp over arbitrary bytes, whole and reduced, under a
// small budget: a picture comes out within it and upright facts agree, or nothing does.
#include "imaging/ImageDecoder.h"
#include "imaging/ImageFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Other formats have targets of their own.
    const lmx::ImageFormat format = lmx::detectImageFormat(bytes);
    if (format != lmx::ImageFormat::Webp)
        return 0;
    constexpr qint64 kBudget = 64LL << 20;
    for (int side : {0, 48}) {
        const lmx::ImageDecoder::Result r = lmx::ImageDecoder::decodeData(bytes, side, kBudget);
        if (!r.ok())
            continue;
        if (r.fullSize.isEmpty() || (r.depth != 24 && r.depth != 32))
            std::abort();
        if (qint64(r.image.width()) * r.image.height() * 4 > kBudget)
            std::abort();
        if (side > 0 && (r.image.width() > side || r.image.height() > side))
            std::abort();
    }
    return 0;
}
