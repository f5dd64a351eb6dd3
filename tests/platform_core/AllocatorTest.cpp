#include "platform/core/Allocator.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <optional>
#include <string>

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
void checkLargeBlocks()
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
}

// Run in a process of its own: the heap hands out free memory it holds
// whatever the threshold, and earlier tests leave megabytes of it behind;
// nor does the threshold this sets stay with the other tests.
TEST(Allocator, LargeBlocksComeFromTheHeapOnlyWhileAsked)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, not a fork of this one
    EXPECT_EXIT(
        {
            checkLargeBlocks();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
} // namespace davu
