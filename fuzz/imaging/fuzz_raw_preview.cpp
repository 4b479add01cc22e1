// The decoding path of the previews of camera raw files through LibRaw over arbitrary bytes.
#include "DecodeWithinBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return lmx::fuzz::decodeWithinBudget(data, size, {lmx::ImageFormat::CameraRaw});
}
