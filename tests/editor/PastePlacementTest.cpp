// Where pasted annotations land: the screen step per page rotation, the
// cascade over repeated pastes and keeping a group on its page.
#include "editor/PastePlacement.h"

#include <gtest/gtest.h>

using namespace davu;

TEST(PastePlacementTest, StepsDownAndRightAsTheRotatedPageShows)
{
    const struct {
        int rotation;
        QPointF expected;
    } cases[] = {
        {0, {16, -16}},   {90, {16, 16}},    {180, {-16, 16}},  {270, {-16, -16}},
        {360, {16, -16}}, {-90, {-16, -16}}, {450, {16, 16}},   {45, {16, -16}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PastePlacement::screenDownRight(16, c.rotation), c.expected) << c.rotation;
}

TEST(PastePlacementTest, CascadeGrowsWhileTheClipboardStaysTheSame)
{
    PastePlacement::Cascade cascade;
    EXPECT_EQ(cascade.advance(3), 16);
    EXPECT_EQ(cascade.advance(3), 32);
    EXPECT_EQ(cascade.advance(3), 48);
    // A new copy starts again one step away.
    EXPECT_EQ(cascade.advance(4), 16);
    EXPECT_EQ(cascade.advance(4), 32);
}

TEST(PastePlacementTest, GroupIsKeptOnThePage)
{
    const QRectF page(0, 0, 600, 800);
    const struct {
        const char* name;
        QRectF group;
        QPointF offset;
        QPointF expected;
    } cases[] = {
        {"inside stays", {100, 100, 50, 50}, {16, -16}, {16, -16}},
        {"past the right edge", {560, 100, 30, 30}, {16, 0}, {10, 0}},
        {"past the left edge", {5, 100, 30, 30}, {-16, 0}, {-5, 0}},
        {"past the bottom", {100, 10, 30, 30}, {0, -16}, {0, -10}},
        {"past the top", {100, 780, 10, 10}, {0, 16}, {0, 10}},
        {"wider than the page goes to its left edge", {-50, 100, 700, 30}, {16, 0}, {50, 0}},
        {"taller than the page goes to its bottom", {100, 20, 30, 900}, {0, 5}, {0, -20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PastePlacement::keepOnPage(c.group, c.offset, page), c.expected) << c.name;
    // An empty page box leaves the offset as it is.
    EXPECT_EQ(PastePlacement::keepOnPage({560, 100, 30, 30}, {16, 0}, QRectF()), QPointF(16, 0));
}
