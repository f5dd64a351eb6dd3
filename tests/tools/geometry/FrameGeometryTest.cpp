/*
 * Checks the conversion between page rectangles, whose y runs up, and upright ones as displayed,
 * whose y runs down. Both directions must undo each other for each tested turn, including negative
 * angles, angles over 360 and ones that are rounded to a quarter turn.
 */
#include "tools/geometry/FrameGeometry.h"

#include <gtest/gtest.h>

using namespace davu;

TEST(FrameGeometry, UprightRoundTripsForEveryTurn)
{
    const QRectF page(10, 20, 600, 800);
    const QRectF rect(110, 220, 50, 30);
    // 44 rounds down to no turn and 46 up to one; both directions must round alike.
    for (int rotation : {0, 90, 180, 270, -90, 450, -270, 44, 46}) {
        const QRectF upright = uprightRect(rotation, rect, page);
        EXPECT_EQ(pageRectFromUpright(rotation, upright, page), rect) << rotation;
    }
}

TEST(FrameGeometry, UprightRectPerQuarterTurn)
{
    const QRectF page(0, 0, 600, 800);
    const QRectF rect(100, 200, 50, 30);
    struct Case {
        int rotation;
        QRectF upright;
    };
    // Unturned, the new top is 800 - 200 - 30 = 570. A quarter turn swaps width and height.
    const Case cases[] = {
        {0, QRectF(100, 570, 50, 30)},  {90, QRectF(200, 100, 30, 50)},  {180, QRectF(450, 200, 50, 30)},
        {270, QRectF(570, 450, 30, 50)}, {-90, QRectF(570, 450, 30, 50)}, {450, QRectF(200, 100, 30, 50)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uprightRect(c.rotation, rect, page), c.upright) << c.rotation;
}

TEST(FrameGeometry, UprightDeltaAndQuarterTurns)
{
    EXPECT_EQ(uprightDelta(0, 0, 1), QPointF(0, -1));
    EXPECT_EQ(uprightDelta(90, 0, 1), QPointF(1, 0));
    EXPECT_EQ(uprightDelta(180, 2, 1), QPointF(-2, 1));
    EXPECT_EQ(uprightDelta(-90, 2, 1), QPointF(-1, -2));
    EXPECT_EQ(quarterTurns(-90), 3);
    EXPECT_EQ(quarterTurns(45), 1);   // halves away from zero
    EXPECT_EQ(quarterTurns(-45), 3);
    EXPECT_EQ(quarterTurns(44), 0);
}

TEST(FrameGeometry, PointsBoundingRect)
{
    const auto [empty, isEmpty] = pointsBoundingRect({});
    EXPECT_TRUE(isEmpty);
    EXPECT_EQ(empty, QRectF());
    // x spans -1 to 3 and y spans 2 to 10.
    const auto [box, flag] = pointsBoundingRect({{3, 4}, {-1, 10}, {2, 2}});
    EXPECT_FALSE(flag);
    EXPECT_EQ(box, QRectF(-1, 2, 4, 8));
}
