#include "platform/FreedMemory.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lmx {

void mapLargeBlocksAlways()
{
#if defined(__GLIBC__)
    // Setting the threshold also ends glibc's raising of it after each large free.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace lmx
