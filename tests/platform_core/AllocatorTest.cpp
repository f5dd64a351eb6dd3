#include "platform/core/Allocator.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <optional>

namespace davu {
namespace {

// Whether a fresh block of 10 MB got a mapping of its own (rather than
// heap memory), read off the allocator's count of mapped blocks.
bool tenMegabytesMapped()
{
    const auto before = mallinfo2().hblks;
    // Kept from the compiler, which may drop a block nobody uses.
    void* volatile block = std::malloc(10 * 1024 * 1024);
    const bool mapped = mallinfo2().hblks > before;
    std::free(block);
    return mapped;
}

// Large blocks come from the heap only while a HeapForLargeBlocks lives
// (nested ones too), and the threshold set before applies again after the
// last one ends, including one set while they lived.
TEST(Allocator, LargeBlocksComeFromTheHeapOnlyWhileAsked)
{
    struct Case {
        const char* name;
        bool nested;
        std::optional<std::size_t> setInside; // a threshold set meanwhile
        bool mappedAfter;
    };
    const Case cases[] = {
        {"one", false, std::nullopt, true},
        {"nested", true, std::nullopt, true},
        {"threshold raised meanwhile", false, 64 * 1024 * 1024 / 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMappingThreshold(256 * 1024);
        ASSERT_TRUE(tenMegabytesMapped());
        {
            HeapForLargeBlocks heap;
            EXPECT_FALSE(tenMegabytesMapped());
            if (c.nested) {
                {
                    HeapForLargeBlocks inner;
                    EXPECT_FALSE(tenMegabytesMapped());
                }
                EXPECT_FALSE(tenMegabytesMapped());
            }
            if (c.setInside) {
                setMappingThreshold(*c.setInside);
                EXPECT_FALSE(tenMegabytesMapped());
            }
        }
        EXPECT_EQ(tenMegabytesMapped(), c.mappedAfter);
    }
    setMappingThreshold(256 * 1024);
}

} // namespace
} // namespace davu
