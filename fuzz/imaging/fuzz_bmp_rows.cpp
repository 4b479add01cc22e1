// The reader that reduces a bitmap row by row, over arbitrary bytes.
#include "RowReaderWithinBounds.h"
#include "imaging/BmpRowDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return lmx::fuzz::readRowsWithinBounds<lmx::BmpRowDecoder>(data, size);
}
