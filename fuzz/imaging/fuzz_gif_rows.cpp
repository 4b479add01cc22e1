// The reader that reduces a GIF's first frame as its codes come, over arbitrary bytes.
#include "RowReaderWithinBounds.h"
#include "imaging/GifRowDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return lmx::fuzz::readRowsWithinBounds<lmx::GifRowDecoder>(data, size);
}
