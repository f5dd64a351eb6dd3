#include "platform/core/LargePageBlock.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace davu {
namespace {

constexpr std::size_t mib = 1024 * 1024;

// Whether any page of [begin, begin + bytes) is still mapped.
bool anyMapped(const void* begin, std::size_t bytes)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = std::uintptr_t(begin) / page * page;
    std::vector<unsigned char> resident((std::uintptr_t(begin) + bytes - first + page - 1) / page);
    for (std::size_t i = 0; i < resident.size(); ++i) {
        if (mincore(reinterpret_cast<void*>(first + i * page), page, &resident[i]) == 0)
            return true;
    }
    return false;
}

// Blocks under a large page are left to the usual allocator; larger ones
// are usable to their last byte, placed for large pages, and unmapped whole
// when released. A system without large pages gives none, which callers
// must take as "allocate as usual".
TEST(LargePageBlock, GivesWholeBlocksAndTakesThemBackWhole)
{
    struct Case {
        std::size_t bytes;
        bool worthIt;
    };
    const Case cases[] = {
        {0, false}, {4096, false}, {2 * mib - 1, false}, {2 * mib, true}, {3740000, true}, {8 * mib + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        void* block = allocateLargePageBlock(c.bytes);
        if (!c.worthIt) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        if (!block)
            continue; // this system gives no large pages
        EXPECT_EQ(std::uintptr_t(block) % 64, 0u);
        auto* bytes = static_cast<unsigned char*>(block);
        std::memset(bytes, 0xA5, c.bytes);
        EXPECT_EQ(bytes[0], 0xA5);
        EXPECT_EQ(bytes[c.bytes - 1], 0xA5);
        releaseLargePageBlock(block);
        EXPECT_FALSE(anyMapped(bytes, c.bytes));
    }
    releaseLargePageBlock(nullptr);
}

} // namespace
} // namespace davu
