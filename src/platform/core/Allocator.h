#pragma once

#include <cstddef>

namespace davu {

// Start-up settings of the C allocator, made once before any work. Images
// are megabytes each: by default every one is mapped fresh and unmapped
// when dropped, so each pays the kernel to hand over and zero its memory
// again. Keeping such blocks in the heap for reuse makes a run of them
// cheaper. (Rendered pages take large-page blocks where the system offers
// them, see LargePageBlock.h; the heap serves the rest.)
void tuneAllocator();

// Sets the size from which the C allocator gives a block a mapping of its
// own rather than heap memory, and remembers it (the allocator cannot be
// asked what it is).
void setMappingThreshold(std::size_t bytes);

// For its lifetime, blocks up to 32 MiB come from the heap, and the
// threshold set before comes back after, with the heap's free pages given
// back to the system. For a run of work that takes and
// drops blocks of megabytes over and over (Qt's PDF writer takes two of
// 10 MB for every page it writes): mapping each afresh, and the kernel
// tearing each mapping down again, cost more than the work itself.
class HeapForLargeBlocks {
public:
    HeapForLargeBlocks();
    ~HeapForLargeBlocks();
    HeapForLargeBlocks(const HeapForLargeBlocks&) = delete;
    HeapForLargeBlocks& operator=(const HeapForLargeBlocks&) = delete;
};

} // namespace davu
