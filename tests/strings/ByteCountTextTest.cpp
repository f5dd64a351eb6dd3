// File sizes are written one way everywhere.
#include "strings/ByteCountText.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

using namespace davu;

namespace {

TEST(ByteCountText, WritesSizesAsTheFileManagerDoes)
{
    // Units step by 1000, not 1024. KB values are rounded to whole numbers, so 35'700 gives 36,
    // while MB and GB keep one decimal. Zero and negative counts share one text.
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {-5, "Zero KB"},   {0, "Zero KB"},        {1, "1 byte"},          {999, "999 bytes"},
        {1000, "1 KB"},    {35'700, "36 KB"},     {999'499, "999 KB"},    {1'400'000, "1.4 MB"},
        {2'300'000'000, "2.3 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(byteCountText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

} // namespace
