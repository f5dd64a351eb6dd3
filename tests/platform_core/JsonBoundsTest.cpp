#include "platform/core/JsonBounds.h"

#include <gtest/gtest.h>

namespace davu {
namespace {

// Only structure counts toward the depth: brackets inside texts, behind
// escaped quotes, do not; the limit itself is allowed.
TEST(JsonBounds, RefusesOnlyWhatIsTooDeepOrTooLarge)
{
    const JsonBounds::Limits limits{3, 64};
    struct Case {
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        {"[[[1]]]", false},
        {"[[[[1]]]]", true},
        {"{\"a\":{\"b\":[1]}}", false},
        {"{\"a\":{\"b\":[{}]}}", true},
        {"[\"[[[[[[\"]", false},
        {"[\"\\\"[[[[[[\"]", false},
        {"[\"\\\\\",[[[1]]]]", true}, // the escaped backslash ends the text
        {"]]]][[[1]]]", false},       // stray closers are the parser's to reject
        {"[[[1]]][[[2]]]", false},
        {"", false},
        {"[\"0123456789012345678901234567890123456789012345678901234567890\"]", true}, // 65 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonBounds::refusal(QByteArrayView(c.text), limits).has_value(), c.refused) << c.text;
}

} // namespace
} // namespace davu
