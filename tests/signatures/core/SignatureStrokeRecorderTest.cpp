/*
 * Feeds pen events with explicit times into the stroke recorder and checks the line widths it
 * derives from speed: slow movement draws thick and fast movement thin. Points and widths collect
 * in the current stroke between beginStroke and endStroke, and endStroke moves both to the
 * finished lists. Undo and bounds work on the finished strokes, while clear also drops the open
 * one.
 */
#include "signatures/core/SignatureStrokeRecorder.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

struct WeightCase {
    double base;
    double hi, lo, first;
};

} // namespace

TEST(SignatureStrokeRecorder, WidthRangeAndFirstWidthFollowThePenWeight)
{
    // The range runs from half the pen weight to three times it, and the first width is the
    // middle: for 2.5 that is (7.5 + 1.25) / 2 = 4.375. For 0.2 the products 0.6 and 0.1 are
    // replaced by the floors 1.5 and 0.8.
    const WeightCase cases[] = {
        {1.7, 5.1, 0.85, 2.975},
        {2.5, 7.5, 1.25, 4.375},
        {3.6, 10.8, 1.8, 6.3},
        {0.2, 1.5, 0.8, 1.15}, // both ends have a floor
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SignatureStrokeRecorder::maxWidth(c.base), c.hi, 1e-9) << c.base;
        EXPECT_NEAR(SignatureStrokeRecorder::minWidth(c.base), c.lo, 1e-9) << c.base;
        SignatureStrokeRecorder pad;
        pad.lineWidth = c.base;
        pad.beginStroke({10, 10}, 1.0);
        ASSERT_TRUE(pad.endStroke());
        ASSERT_EQ(pad.strokeWidths().size(), 1u);
        ASSERT_EQ(pad.strokeWidths()[0].size(), 1u);
        EXPECT_NEAR(pad.strokeWidths()[0][0], c.first, 1e-9) << c.base;
    }
}

TEST(SignatureStrokeRecorder, WidthEasesTowardsTheSpeedTarget)
{
    struct Step {
        double dx, dt; // movement in points, time step in seconds
        double width;  // expected recorded width
    };
    // Medium pen. 1100 pt/s is half-way: target 4.375, equal to the first width.
    // Then at rest (target 7.5) each event closes 60 % of the gap.
    const double w0 = 4.375;
    const double w2 = 0.6 * 7.5 + 0.4 * w0;
    const double w3 = 0.6 * 7.5 + 0.4 * w2;
    // 5000 pt/s is beyond 2200: target 1.25.
    const double w4 = 0.6 * 1.25 + 0.4 * w3;
    // In numbers the widths are 4.375, 6.25, 7.0 and 3.55. Each depends on the one before, so the
    // order of the steps matters.
    const Step steps[] = {{11, 0.01, w0}, {0, 0.01, w2}, {0, 0.01, w3}, {50, 0.01, w4}};
    SignatureStrokeRecorder pad;
    pad.lineWidth = 2.5;
    double x = 0, t = 0;
    pad.beginStroke({x, 0}, t);
    for (const auto& s : steps) {
        x += s.dx;
        t += s.dt;
        pad.continueStroke({x, 0}, t);
        EXPECT_NEAR(pad.currentWidths().back(), s.width, 1e-9) << x;
    }
    EXPECT_EQ(pad.currentStroke().size(), pad.currentWidths().size());
}

TEST(SignatureStrokeRecorder, EqualTimestampsCountAsOneFrameApart)
{
    SignatureStrokeRecorder pad;
    pad.lineWidth = 2.5;
    pad.beginStroke({0, 0}, 5.0);
    // 1 point in 1/240 s is 240 pt/s.
    pad.continueStroke({1, 0}, 5.0);
    // The target is about 6.818, and easing from 4.375 gives about 5.841. Without a substitute for
    // the zero time step the speed would be a division by zero.
    const double target = 7.5 - (240.0 / 2200.0) * (7.5 - 1.25);
    EXPECT_NEAR(pad.currentWidths().back(), 0.6 * target + 0.4 * 4.375, 1e-9);
}

TEST(SignatureStrokeRecorder, DragWithoutPressStartsAStroke)
{
    SignatureStrokeRecorder pad;
    pad.continueStroke({3, 4}, 0.5);
    ASSERT_EQ(pad.currentStroke().size(), 1u);
    // No pen weight was set, and 4.375 is the first width of a 2.5 pen, so this also pins the
    // default.
    EXPECT_NEAR(pad.currentWidths()[0], 4.375, 1e-9);
    EXPECT_FALSE(pad.hasStrokes());
    EXPECT_TRUE(pad.endStroke());
    EXPECT_TRUE(pad.hasStrokes());
    EXPECT_FALSE(pad.endStroke()) << "a release without an open stroke does nothing";
}

TEST(SignatureStrokeRecorder, UndoClearAndBounds)
{
    SignatureStrokeRecorder pad;
    EXPECT_FALSE(pad.undoLastStroke());
    EXPECT_EQ(pad.strokeBounds(), QRectF());

    pad.beginStroke({7, 9}, 0);
    pad.endStroke();
    EXPECT_EQ(pad.strokeBounds(), QRectF(7, 9, 0, 0)) << "one point: zero size at that point";

    pad.beginStroke({10, 20}, 0);
    pad.continueStroke({30, 5}, 0.1);
    pad.endStroke();
    pad.beginStroke({100, 100}, 1); // open stroke: not part of the bounds
    // The finished points (7, 9), (10, 20) and (30, 5) span x 7 to 30 and y 5 to 20, which gives
    // 23 × 15.
    EXPECT_EQ(pad.strokeBounds(), QRectF(7, 5, 23, 15));

    EXPECT_TRUE(pad.undoLastStroke());
    // Points and widths are kept in parallel lists, so undo must shorten both.
    EXPECT_EQ(pad.strokes().size(), 1u);
    EXPECT_EQ(pad.strokeWidths().size(), 1u);

    pad.clear();
    EXPECT_TRUE(pad.strokes().empty());
    EXPECT_TRUE(pad.currentStroke().empty());
    EXPECT_FALSE(pad.endStroke());
}
