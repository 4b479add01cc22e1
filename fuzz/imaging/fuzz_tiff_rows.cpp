// The reader that reduces a TIFF's strips row by row, over arbitrary bytes: a picture within
// the budget and the side, or none. (What it declines goes to Qt's reader, not fuzzed here.)
#include "imaging/ImageDecoder.h"
#include "imaging/TiffStripDecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr qint64 kBudget = 64LL << 20;
    constexpr int kSide = 48;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const lmx::ImageDecoder::Result r = lmx::TiffStripDecoder::decode(bytes, kSide, kBudget);
    if (!r.ok())
        return 0;
    if (r.fullSize.isEmpty() || r.image.width() > kSide || r.image.height() > kSide ||
        r.image.width() > r.fullSize.width() || r.image.height() > r.fullSize.height())
        std::abort();
    return 0;
}
