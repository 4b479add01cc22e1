// The reader that reduces a GIF's first frame as its codes come, over arbitrary bytes: a picture
// within the budget and the side, or none. (What it declines goes to Qt's reader, not fuzzed
// here.)
#include "imaging/GifRowDecoder.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr qint64 kBudget = 64LL << 20;
    constexpr int kSide = 48;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    const lmx::ImageDecoder::Result r = lmx::GifRowDecoder::decode(buffer, kSide, kBudget);
    if (r.ok() && (r.fullSize.isEmpty() || r.image.width() > kSide || r.image.height() > kSide ||
                   r.image.width() > r.fullSize.width() || r.image.height() > r.fullSize.height()))
        std::abort();
    const qint64 working = lmx::GifRowDecoder::workingBytes(buffer, kSide);
    if (r.ok() && (working <= 0 || working > kBudget))
        std::abort();
    return 0;
}
