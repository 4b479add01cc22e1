// The decoding path of WebP through libwebp over arbitrary bytes; and what work ahead reserves for
// a decode, read from the file's head, is enough for that decode to run.
#include "DecodeWithinBudget.h"
#include "imaging/WebpDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int status = lmx::fuzz::decodeWithinBudget(data, size, {lmx::ImageFormat::Webp});
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr qint64 kBudget = 64LL << 20;
    for (int side : {0, 48}) {
        const qint64 reserved = lmx::WebpDecoder::decodingBytes(bytes, side);
        if (reserved < 0 || reserved > kBudget)
            continue;
        if (lmx::ImageDecoder::decodeData(bytes, side, kBudget).ok() &&
            !lmx::ImageDecoder::decodeData(bytes, side, reserved).ok())
            std::abort();
    }
    return status;
}
