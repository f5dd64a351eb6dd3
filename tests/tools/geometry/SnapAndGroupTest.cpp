/*
 * Covers the arithmetic for moving annotations: snapping one rectangle to the page centre and its
 * neighbours, and aligning, spacing or anchoring several. Each function takes plain rectangles and
 * returns offsets, guides or a point, so tables of cases suffice. Page y runs upwards, and
 * alignment and spacing follow the page as it is shown, which is why rotation decides which page
 * axis moves.
 */
#include "tools/geometry/GroupTransform.h"
#include "tools/geometry/SnapGuides.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace davu;
using SnapGuides::Guide;

TEST(SnapGuides, SnapsToPageCentreAndNearestLines)
{
    struct Case {
        const char* name;
        std::vector<QRectF> others;
        QRectF moving;
        double W, H;
        double dx, dy;
        // A guide holds whether it is vertical, its position, where it starts and ends, and
        // whether it marks the page centre.
        std::vector<Guide> guides;
    };
    // In the first case the moving centre is 247 + 50 = 297, so it shifts 3 to reach 300. A guide
    // to another rectangle spans both, measured after the shift: in the last case the moving one
    // ends at 92 - 2 = 90. A single zero page dimension switches off both centres: there the
    // moving centre y is exactly 400, half of 800, and still no guide appears.
    const Case cases[] = {
        {"page centre", {}, QRectF(247, 500, 100, 20), 600, 800, 3, 0, {{true, 300, 0, 800, true}}},
        {"threshold itself does not snap", {}, QRectF(244, 500, 100, 20), 600, 800, 0, 0, {}},
        {"equal distance keeps page centre",
         {QRectF(0, 700, 200, 10)}, QRectF(198, 500, 100, 20), 500, 800, 2, 0, {{true, 250, 0, 800, true}}},
        {"strictly nearer edge wins",
         {QRectF(0, 700, 199, 10)}, QRectF(198, 500, 100, 20), 500, 800, 1, 0,
         {{true, 199, 500, 710, false}}},
        {"left edge 4 from a centre, right edge 1 from an edge: the 1-point candidate wins",
         {QRectF(0, 0, 100, 100)}, QRectF(46, 300, 55, 20), 0, 0, -1, 0, {{true, 100, 0, 320, false}}},
        {"zero page size switches centres off", {}, QRectF(247, 397, 100, 6), 0, 800, 0, 0, {}},
        {"both axes, vertical guide first",
         {QRectF(10, 10, 50, 50)}, QRectF(62, 62, 30, 30), 0, 0, -2, -2,
         {{true, 60, 10, 90, false}, {false, 60, 10, 90, false}}},
    };
    for (const Case& c : cases) {
        // The final argument is the threshold, and a distance has to be below it: 294 to 300 is
        // exactly 6 and stays put.
        const SnapGuides::Result r = SnapGuides::snap(c.others, c.moving, c.W, c.H, 6);
        EXPECT_DOUBLE_EQ(r.dx, c.dx) << c.name;
        EXPECT_DOUBLE_EQ(r.dy, c.dy) << c.name;
        EXPECT_EQ(r.guides, c.guides) << c.name;
    }
}

TEST(GroupTransform, AlignWorksInTheShownFrame)
{
    using GroupTransform::Align;
    const std::vector<QRectF> rects{QRectF(10, 20, 30, 40), QRectF(50, 5, 10, 10)};
    struct Case {
        Align align;
        int rotation;
        std::vector<QPointF> offsets;
    };
    // Targets come from the bounds of the whole group, here x 10 to 60 and y 5 to 60. For centerH
    // the middle is 35, so centres at 25 and 55 move by 10 and -20.
    const Case cases[] = {
        {Align::left, 0, {{0, 0}, {-40, 0}}},
        {Align::right, 0, {{20, 0}, {0, 0}}},
        {Align::top, 0, {{0, 0}, {0, 45}}},       // page maxY values meet at 60
        {Align::bottom, 0, {{0, -15}, {0, 0}}},   // minY values meet at 5
        {Align::top, 180, {{0, -15}, {0, 0}}},    // upside down: top on screen is the smallest page y
        {Align::left, 90, {{0, -15}, {0, 0}}},    // only y changes; minY values meet
        {Align::left, 45, {{0, 0}, {-40, 0}}},    // not a right angle: as 0
        {Align::left, -360, {{0, 0}, {-40, 0}}},
        {Align::left, -90, {{0, 0}, {0, 45}}},    // as 270: left on screen is the largest page y
        {Align::centerH, 0, {{10, 0}, {-20, 0}}},
        {Align::centerV, 0, {{0, -7.5}, {0, 22.5}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupTransform::align(rects, c.align, c.rotation), c.offsets)
            << int(c.align) << "@" << c.rotation;
    EXPECT_TRUE(GroupTransform::align({}, Align::left, 0).empty());
    // A lone rectangle is its own group, so it is already aligned and gets a zero offset.
    EXPECT_EQ(GroupTransform::align({QRectF(1, 2, 3, 4)}, Align::bottom, 90), std::vector<QPointF>{QPointF()});
}

TEST(GroupTransform, TinyOffsetsBecomeExactlyZero)
{
    const auto out = GroupTransform::align({QRectF(0, 0, 10, 10), QRectF(0.00005, 30, 10, 10)},
                                           GroupTransform::Align::left, 0);
    EXPECT_EQ(out[1].x(), 0.0);
    // Negative zero equals zero in the comparison above, so the sign bit needs its own check.
    EXPECT_FALSE(std::signbit(out[1].x()));
}

TEST(GroupTransform, DistributeSpacesEvenlyBetweenTheEnds)
{
    struct Case {
        const char* name;
        std::vector<QRectF> rects;
        bool horizontal;
        int rotation;
        std::vector<QPointF> offsets;
    };
    // The outer two stay and the free space is shared: 100 - (10 + 20 + 10) = 60 makes two gaps of
    // 30, so the middle one starts at 40 instead of 15. Offsets are returned in input order. Gaps
    // can be negative: with equal centres the span is 30 and the sizes sum to 90, giving -30 each,
    // so the middle one starts at -20 rather than -10.
    const Case cases[] = {
        {"gap 30 on both sides",
         {QRectF(0, 0, 10, 5), QRectF(15, 0, 20, 5), QRectF(90, 0, 10, 5)}, true, 0, {{0, 0}, {25, 0}, {0, 0}}},
        {"input order does not matter",
         {QRectF(90, 0, 10, 5), QRectF(15, 0, 20, 5), QRectF(0, 0, 10, 5)}, true, 0, {{0, 0}, {25, 0}, {0, 0}}},
        {"two rectangles stay", {QRectF(0, 0, 10, 5), QRectF(50, 0, 10, 5)}, true, 0, {{0, 0}, {0, 0}}},
        {"equal centres keep input order: the middle index moves",
         {QRectF(0, 0, 10, 10), QRectF(-10, 0, 30, 10), QRectF(-20, 0, 50, 10)}, true, 0,
         {{0, 0}, {-10, 0}, {0, 0}}},
        {"vertical on an unrotated page runs top to bottom",
         {QRectF(0, 90, 5, 10), QRectF(0, 50, 5, 10), QRectF(0, 0, 5, 10)}, false, 0, {{0, 0}, {0, -5}, {0, 0}}},
        {"horizontal on a page turned 90 moves page y",
         {QRectF(0, 0, 5, 10), QRectF(0, 15, 5, 20), QRectF(0, 90, 5, 10)}, true, 90, {{0, 0}, {0, 25}, {0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupTransform::distribute(c.rects, c.horizontal, c.rotation), c.offsets) << c.name;
}

TEST(GroupTransform, AnchorIsOppositeTheHandle)
{
    const QRectF r(0, 0, 10, 20);
    using H = EditFrameHandle;
    // With y upwards, the corner opposite nw is (10, 0). An edge handle is anchored at the middle
    // of the facing edge, so n gives (5, 0).
    const std::pair<H, QPointF> cases[] = {{H::nw, {10, 0}}, {H::n, {5, 0}},  {H::ne, {0, 0}},  {H::e, {0, 10}},
                                           {H::se, {0, 20}}, {H::s, {5, 20}}, {H::sw, {10, 20}}, {H::w, {10, 10}}};
    for (const auto& [h, p] : cases)
        EXPECT_EQ(GroupTransform::anchorPoint(h, r), p);
    EXPECT_EQ(GroupTransform::alignFromRawValue(5), GroupTransform::Align::bottom);
    EXPECT_EQ(GroupTransform::alignFromRawValue(6), std::nullopt);
    EXPECT_EQ(GroupTransform::alignFromRawValue(-1), std::nullopt);
}
