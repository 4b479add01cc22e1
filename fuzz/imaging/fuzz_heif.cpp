// The decoding path of HEIC, HEIF and AVIF through libheif over arbitrary bytes.
#include "DecodeWithinBudget.h"

// dav1d keeps 40 bytes of a broken stream's state for good; nothing of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdav1d.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return lmx::fuzz::decodeWithinBudget(data, size,
                                         {lmx::ImageFormat::Heif, lmx::ImageFormat::Avif});
}
