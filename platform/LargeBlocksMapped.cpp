#include "platform/LargeBlocksMapped.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lmx {

LargeBlocksMapped::LargeBlocksMapped()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // glibc raised this beside the threshold: the freed top of an arena stays otherwise.
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
#endif
}

LargeBlocksMapped::~LargeBlocksMapped()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

} // namespace lmx
