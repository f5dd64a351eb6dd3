#pragma once

namespace davu {

// Start-up settings of the C allocator, made once before any work. Page
// images are megabytes each: by default every one is mapped fresh and
// unmapped when dropped, so each render pays the kernel to hand over and
// zero its memory again. Keeping such blocks in the heap for reuse makes
// rendering a run of pages cheaper.
void tuneAllocator();

} // namespace davu
