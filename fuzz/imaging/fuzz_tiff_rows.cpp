// The reader that reduces a TIFF's strips or tiles row by row, over arbitrary bytes: a picture
// within the budget and the side, or none. (What it declines goes to Qt's reader, not fuzzed here.)
#include "imaging/ImageDecoder.h"
#include "imaging/TiffStripDecoder.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr qint64 kBudget = 64LL << 20;
    constexpr int kSide = 48;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto check = [](const lmx::ImageDecoder::Result& r) {
        if (r.ok() && (r.fullSize.isEmpty() || r.image.width() > kSide ||
                       r.image.height() > kSide || r.image.width() > r.fullSize.width() ||
                       r.image.height() > r.fullSize.height() || r.depth <= 0))
            std::abort();
    };
    check(lmx::TiffStripDecoder::decode(bytes, kSide, kBudget));
    // The same read a strip or a tile at a time, as from a file.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    check(lmx::TiffStripDecoder::decodeFile(buffer, kSide, kBudget));
    lmx::TiffStripDecoder::storedDepth(buffer);
    bool fromFile = false;
    lmx::TiffStripDecoder::workingBytes(buffer, kSide, &fromFile);
    return 0;
}
