// The decoding path of WebP through libwebp over arbitrary bytes.
#include "DecodeWithinBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return lmx::fuzz::decodeWithinBudget(data, size, {lmx::ImageFormat::Webp});
}
