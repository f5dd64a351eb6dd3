#include "platform/core/Allocator.h"

#include <malloc.h>

#include <mutex>

namespace davu {

namespace {

constexpr std::size_t largestHeapBlock = 32 * 1024 * 1024; // glibc's largest setting

struct Threshold {
    std::mutex mutex;
    std::size_t set = 128 * 1024; // glibc's default
    int raised = 0;               // HeapForLargeBlocks alive
};

Threshold& threshold()
{
    static Threshold t;
    return t;
}

} // namespace

void tuneAllocator()
{
    // Blocks up to 32 MiB (a 150 dpi letter page is 8 MiB) come from the
    // heap, and up to 256 MiB freed at its top stays there rather than going
    // back to the system between pages.
    setMappingThreshold(largestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

void setMappingThreshold(std::size_t bytes)
{
    Threshold& t = threshold();
    std::lock_guard lock(t.mutex);
    t.set = bytes;
    if (t.raised == 0)
        mallopt(M_MMAP_THRESHOLD, int(bytes));
}

HeapForLargeBlocks::HeapForLargeBlocks()
{
    Threshold& t = threshold();
    std::lock_guard lock(t.mutex);
    if (t.raised++ == 0)
        mallopt(M_MMAP_THRESHOLD, int(largestHeapBlock));
}

HeapForLargeBlocks::~HeapForLargeBlocks()
{
    Threshold& t = threshold();
    std::lock_guard lock(t.mutex);
    if (--t.raised == 0) {
        mallopt(M_MMAP_THRESHOLD, int(t.set));
        // The pages those blocks touched would stay with the heap, free, up
        // to the trim threshold: megabytes held after the run for nothing.
        malloc_trim(0);
    }
}

} // namespace davu
