#pragma once
// The bytes the process's heap holds for its callers right now, all threads
// together: for tests that some work gives back all it takes. Under
// AddressSanitizer its allocator keeps the count (glibc's heap then holds
// nothing of ours), else glibc's arenas and mapped blocks.

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DAVU_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DAVU_TEST_ASAN 1
#endif

#ifdef DAVU_TEST_ASAN
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC ships no header for the allocator's calls; its runtime defines them.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#else
#include <malloc.h>
#endif

namespace davu::test {

inline std::size_t heapBytesInUse()
{
#ifdef DAVU_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace davu::test
