#include "platform/core/Allocator.h"

#include <malloc.h>

namespace davu {

void tuneAllocator()
{
    // Blocks up to 32 MiB (glibc's largest setting; a 150 dpi letter page
    // is 8 MiB) come from the heap, and up to 256 MiB freed at its top stays
    // there rather than going back to the system between pages.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

} // namespace davu
