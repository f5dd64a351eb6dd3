#pragma once

#include <cstddef>

namespace davu {

// Memory for one buffer of megabytes that its caller fills in full (a
// page's pixels), mapped on its own, starting on a 2 MiB boundary, offered
// to the kernel for its 2 MiB pages and handed over whole at once. Filled the usual way, a fresh buffer costs the kernel one fault for
// every 4 KiB it hands over, and where faults are dear (virtual machines)
// that costs more than drawing the page; a large page takes one fault.
//
// Null when the buffer would not gain (under 2 MiB), when this system
// gives no large pages, or when memory is short: the caller then allocates
// as it would have. The block is released with releaseLargePageBlock.
void* allocateLargePageBlock(std::size_t bytes);

// Releases a block allocateLargePageBlock gave; null is ignored. Takes a
// void* alone so it can serve as the clean-up of an image that adopts the
// block.
void releaseLargePageBlock(void* block);

} // namespace davu
