// PNGs through the reader that reduces them row by row (and, where it gives up, Qt's) over
// arbitrary bytes.
#include "DecodeWithinBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return lmx::fuzz::decodeWithinBudget(data, size, {lmx::ImageFormat::Png},
                                         {1, 4, 8, 16, 24, 32});
}
