/*
 * Pins down the geometry of the selection frame: which handles appear at a given size, where they
 * sit once turned, and which of them a point hits. Most functions are plain value-to-value and are
 * checked with tables of cases. The hit tests instead fill a Frame through boxFrame, add knob,
 * vertex or plus points by hand, and query it.
 */
#include "tools/geometry/SelectionHandleLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace davu;
using namespace davu::SelectionHandleLayout;
using H = EditFrameHandle;
using Set = SelectionPolicy::HandleSet;

TEST(SelectionHandleLayout, VisibleHandlesFollowSetAndSize)
{
    struct Case {
        Set set;
        double w, h;
        std::vector<H> expected;
    };
    // Midpoint handles need room along their side: at 39 they are missing, at 40 present, with the
    // width deciding n and s and the height e and w. Only when both sides are tiny does the set
    // shrink to nw and se; 19 × 100 keeps all four corners. The order in each list counts too,
    // clockwise from nw.
    const Case cases[] = {
        {Set::box8, 19, 19, {H::nw, H::se}},
        {Set::box8, 39, 39, {H::nw, H::ne, H::se, H::sw}},
        {Set::box8, 19, 100, {H::nw, H::ne, H::e, H::se, H::sw, H::w}},
        {Set::box8, 100, 19, {H::nw, H::n, H::ne, H::se, H::s, H::sw}},
        {Set::box8, 40, 40, {H::nw, H::n, H::ne, H::e, H::se, H::s, H::sw, H::w}},
        {Set::cornersLocked, 100, 100, {H::nw, H::ne, H::se, H::sw}},
        {Set::cornersLocked, 10, 10, {H::nw, H::se}},
        {Set::endpoints, 500, 500, {}},
        {Set::vertices, 500, 500, {}},
        {Set::none, 500, 500, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visibleHandles(c.set, c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(SelectionHandleLayout, HandlePointsTurnClockwiseOnTheCanvas)
{
    const QRectF r(0, 0, 100, 50);
    EXPECT_EQ(handlePoint(H::nw, r, 0), QPointF(0, 0));
    EXPECT_EQ(handlePoint(H::e, r, 0), QPointF(100, 25));
    EXPECT_EQ(handlePoint(H::s, r, 0), QPointF(50, 50));
    // A quarter turn moves the east handle below the centre (y down).
    const QPointF e = handlePoint(H::e, r, 90);
    // The centre is (50, 25), so the east handle's offset (50, 0) turns into (0, 50) and lands at
    // (50, 75). The tolerance absorbs the rounding of sine and cosine.
    EXPECT_NEAR(e.x(), 50, 1e-9);
    EXPECT_NEAR(e.y(), 75, 1e-9);
}

TEST(SelectionHandleLayout, MinimumSizeGrowsOnlySmallSides)
{
    // A side grows about its centre: 20 wide needs 10 more, so x moves from 10 to 5. A flat
    // rectangle works too, with height 0 becoming 30 and y going from 10 to -5.
    EXPECT_EQ(minimumSizeRect(QRectF(10, 10, 20, 50), 30), QRectF(5, 10, 30, 50));
    EXPECT_EQ(minimumSizeRect(QRectF(10, 10, 40, 0), 30), QRectF(10, -5, 40, 30));
}

TEST(SelectionHandleLayout, KnobOverflowSumsEverySide)
{
    const QRectF visible(0, 0, 100, 100);
    EXPECT_EQ(knobOverflow({50, 50}, 12, visible), 0);
    // A reach of 12 around x = 5 extends to -7, which is 7 outside. At (5, 95) the far side adds
    // 95 + 12 - 100 = 7 more, giving 14.
    EXPECT_EQ(knobOverflow({5, 50}, 12, visible), 7);
    EXPECT_EQ(knobOverflow({5, 95}, 12, visible), 14);
}

TEST(SelectionHandleLayout, EdgeMidpoints)
{
    const std::vector<QPointF> two{{0, 0}, {10, 0}};
    const std::vector<QPointF> three{{0, 0}, {10, 0}, {10, 10}};
    // Two points have a single edge, so closing the path must not produce the same midpoint twice.
    // With three points, closing adds the edge from the last back to the first, whose middle is
    // (5, 5).
    EXPECT_EQ(edgeMidpoints(two, true), std::vector<QPointF>{QPointF(5, 0)});
    EXPECT_EQ(edgeMidpoints(two, false), std::vector<QPointF>{QPointF(5, 0)});
    EXPECT_EQ(edgeMidpoints(three, true), (std::vector<QPointF>{{5, 0}, {10, 5}, {5, 5}}));
    EXPECT_EQ(edgeMidpoints(three, false), (std::vector<QPointF>{{5, 0}, {10, 5}}));
    EXPECT_TRUE(edgeMidpoints({{1, 1}}, true).empty());
}

TEST(SelectionHandleLayout, PageHandleFollowsRotation)
{
    struct Case {
        H canvas;
        int rotation;
        H page;
    };
    // Each quarter turn of the page steps the handle back by a quarter circle: canvas north on a
    // page turned 90 is the page's west. Full turns drop out, so 450 acts as 90, and -90 acts as
    // 270.
    const Case cases[] = {
        {H::n, 0, H::n},   {H::n, 90, H::w},  {H::n, 270, H::e}, {H::se, 180, H::nw},
        {H::n, -90, H::e}, {H::ne, 0, H::ne}, {H::e, 90, H::n},  {H::sw, 360, H::sw},
        {H::n, 450, H::w}, {H::n, 135, H::s}, // 1.5 quarter turns round away from zero to 2
        {H::n, -135, H::s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageHandle(c.canvas, c.rotation), c.page) << int(c.canvas) << "@" << c.rotation;
}

TEST(SelectionHandleLayout, SnapRotation)
{
    struct Case {
        bool fine;
        double in;
        double out;
        bool right;
    };
    // Without the fine flag an angle moves only when close to a right angle: 91.5 snaps, 93 stays.
    // With it, angles round to steps of 15, halves away from zero: 22.5 / 15 = 1.5 becomes 2,
    // hence 30. Results stay above -180 and up to 180, so 270 comes back as -90.
    const Case cases[] = {
        {false, 91.5, 90, true}, {false, 93, 93, false},  {false, -180, 180, true}, {true, 187, 180, true},
        {false, 270, -90, true}, {false, 0.0005, 0, true}, {true, 22.5, 30, false},  {true, -22.5, -30, false},
        {false, 359, 0, true},   {true, 45, 45, false},
    };
    for (const Case& c : cases) {
        const auto [angle, isRight] = snapRotation(c.fine, c.in);
        EXPECT_NEAR(angle, c.out, 1e-9) << c.in;
        // The flag says that the result is a right angle, not that the input was changed: 22.5
        // moves to 30 and still reports false.
        EXPECT_EQ(isRight, c.right) << c.in;
    }
}

TEST(SelectionHandleLayout, EffectiveHandleDropsTheFlatDirection)
{
    struct Case {
        std::optional<H> in;
        double w, h;
        std::optional<H> out;
    };
    // A side of zero or less cannot be scaled, so the handle loses that direction: ne on a flat
    // box becomes e, while n has nothing left and yields no handle. A height of -1 counts as flat
    // as well.
    const Case cases[] = {
        {H::ne, 50, 0, H::e},          {H::n, 50, 0, std::nullopt}, {H::sw, 0, 30, H::s},
        {H::w, 0, 30, std::nullopt},   {H::se, 10, 10, H::se},      {H::se, 0, 0, std::nullopt},
        {std::nullopt, 10, 10, std::nullopt}, {H::nw, 50, -1, H::w},
    };
    for (const Case& c : cases)
        EXPECT_EQ(effectiveHandle(c.in, c.w, c.h), c.out);
}

namespace {
// Gives every handle a centre but marks as visible only those the size allows, as centres and
// visibility are separate parts of a Frame. The knob, vertices and plus points are left for the
// test to add.
Frame boxFrame(const QRectF& rect)
{
    Frame f;
    f.rect = rect;
    f.handleSet = Set::box8;
    for (H h : allEditFrameHandles)
        f.centers.insert(h, handlePoint(h, rect, 0));
    for (H h : visibleHandles(Set::box8, rect.width(), rect.height()))
        f.visible.insert(h);
    return f;
}
} // namespace

TEST(SelectionHandleLayout, HitTestPrefersNearestAndKnobReachesFurther)
{
    Frame f = boxFrame(QRectF(0, 0, 100, 100));
    f.hasKnob = true;
    f.knob = QPointF(50, -34);

    // Knob 10 away with tolerance 6 is hit; a handle 10 away is not.
    Hit hit = f.hitTest({50, -24}, 6);
    EXPECT_EQ(hit.kind, HitKind::knob);
    EXPECT_EQ(hit.index, -1);
    EXPECT_DOUBLE_EQ(hit.distance, 10);
    EXPECT_EQ(f.hitTest({110, 50}, 6).kind, HitKind::none);
    // A miss reports distance 0, so the kind has to be checked before the distance means anything.
    EXPECT_EQ(f.hitTest({110, 50}, 6).distance, 0);

    hit = f.hitTest({103, 48}, 6);
    EXPECT_EQ(hit.kind, HitKind::handle);
    EXPECT_EQ(hit.handle, H::e);

    // A vertex and a handle at the same distance: the vertex wins.
    f.vertexCenters = {{0, 6}};
    hit = f.hitTest({0, 3}, 6);
    EXPECT_EQ(hit.kind, HitKind::vertex);
    EXPECT_EQ(hit.index, 0);

    // A strictly nearer plus handle beats an earlier candidate.
    f.plusCenters = {{0, 2}};
    // The plus point is 0.5 away, the nw handle 2.5 and the vertex 3.5.
    hit = f.hitTest({0, 2.5}, 6);
    EXPECT_EQ(hit.kind, HitKind::plus);
    EXPECT_EQ(hit.index, 0);
}

TEST(SelectionHandleLayout, HitTestNearBodyLetsSmallBodiesWin)
{
    // A 10 × 10 annotation framed at least 30 × 30.
    const QRectF real(45, 45, 10, 10);
    // The body grows to 18 × 18 and then to 30 × 30 about (50, 50), which puts the nw handle at
    // (35, 35), about 2.8 from the point tested next.
    Frame f = boxFrame(minimumSizeRect(real.adjusted(-4, -4, 4, 4), 30));
    // Outside the body a handle keeps its full catch radius.
    EXPECT_EQ(f.hitTestNearBody({37, 37}, real, 6).kind, HitKind::handle);
    // Inside the body, a handle 4 away with centre distance ~7 has radius ~3.5: no hit.
    Frame tight = boxFrame(QRectF(45, 45, 10, 10));
    // The plain test ignores the body: the point is about 4.2 from the nw handle, within 6, so the
    // handle is taken.
    EXPECT_EQ(tight.hitTest({48, 48}, 6).kind, HitKind::handle);
    EXPECT_EQ(tight.hitTestNearBody({48, 48}, real, 6).kind, HitKind::none);
    // Outside the grown body the plain test applies.
    EXPECT_EQ(tight.hitTestNearBody({44, 44}, QRectF(48, 48, 2, 2), 6).kind, HitKind::handle);
    EXPECT_EQ(tight.hitTestNearBody({44, 44}, std::nullopt, 6).kind, HitKind::handle);
}

TEST(SelectionHandleLayout, AllPointsOrder)
{
    Frame f = boxFrame(QRectF(0, 0, 10, 10));
    f.centers.remove(H::sw);
    f.hasKnob = true;
    f.knob = QPointF(5, -34);
    f.vertexCenters = {{1, 1}};
    f.plusCenters = {{2, 2}};
    // Corners come first, read from the centres whether visible or not: at 10 × 10 only nw and se
    // are visible, yet ne is listed. The removed sw still takes its place, as a default point (0,
    // 0). Knob, vertices and plus points follow in that order.
    EXPECT_EQ(f.allPoints(), (std::vector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {5, -34}, {1, 1}, {2, 2}}));
}
