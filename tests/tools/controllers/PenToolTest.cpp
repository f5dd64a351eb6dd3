/*
 * Checks freehand drawing: press, drag and release build a live stroke on the canvas, and the
 * release stores it as an ink annotation and clears the live state. Pen, highlighter and marker go
 * through the same controller and differ in the stored width and in whether each point has its
 * own. The driver sends the mouse events and converts page points to view points. Time comes from
 * the fixture, so widths that depend on speed can be calculated exactly.
 */
#include "model/StrokeOutline.h"
#include "tools/controllers/PenToolController.h"
#include "tools/support/ToolDriver.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace davu;
using davu::test::ToolDriver;

namespace {

struct PenFixture : ToolDriver {
    PenToolController pen{context};
    // Seconds, moved forward by hand in tests where speed matters.
    double now = 10;
    PenFixture()
    {
        // The lambda holds a pointer to this fixture, so a fixture must not be copied or moved
        // after construction.
        pen.clock = [this] { return now; };
        use(pen);
    }
};

} // namespace

// The same default width of 2 is stored as 2 by the pen, as 6 by the highlighter, and by the
// marker as 2 along with a width for each point.
TEST(PenTool, EachToolStoresItsOwnWidthAsOneUndoStep)
{
    struct Case {
        EditorTool::Kind tool;
        double storedWidth;
        bool perPoint;
    };
    for (const Case c : {Case{EditorTool::Kind::pen, 2, false}, Case{EditorTool::Kind::highlighter, 6, false},
                         Case{EditorTool::Kind::marker, 2, true}}) {
        PenFixture f;
        f.useTool(c.tool);
        f.toolState().setDefaultLineWidth(2);
        f.toolState().setDefaultColor("#FF0000");
        f.dragLine(f.at({100, 100}), f.at({200, 150}), 5);
        const auto inks = f.all<InkAnnotation>();
        ASSERT_EQ(inks.size(), 1u) << int(c.tool);
        const InkAnnotation& ink = inks[0];
        EXPECT_EQ(ink.lineWidth, c.storedWidth);
        EXPECT_EQ(ink.pointWidths.has_value(), c.perPoint);
        ASSERT_EQ(ink.strokes.size(), 1u);
        // The press and five drag steps; the release point is not added.
        EXPECT_EQ(ink.strokes[0].size(), 6u);
        EXPECT_EQ(ink.strokes[0].front(), QPointF(100, 100));
        EXPECT_EQ(ink.strokes[0].back(), QPointF(200, 150));
        EXPECT_EQ(ink.color, "#FF0000");
        EXPECT_EQ(ink.pageIndex, 0);
        EXPECT_FALSE(ink.isLocked);
        // Marker bounds depend on the widest point and not on the line width, so this formula
        // holds only for the other two.
        if (!c.perPoint) {
            EXPECT_EQ(ink.bounds, InkAnnotation::strokeBounds(ink.strokes, c.storedWidth));
        }
        EXPECT_TRUE(f.canvas.currentStrokePoints.empty());
        EXPECT_FALSE(f.canvas.currentStrokePage);
        // undoSteps undoes what it counts, which is why the ink is read first and the store is
        // empty afterwards.
        EXPECT_EQ(f.undoSteps(), 1);
        EXPECT_TRUE(f.store->annotations().empty());
    }
}

// A press already puts one point into the live stroke, but a stroke of a single point is dropped
// on release.
TEST(PenTool, ClickWithoutDragAddsNothingAndClearsTheLiveStroke)
{
    PenFixture f;
    f.useTool(EditorTool::Kind::pen);
    f.press(f.at({100, 100}));
    EXPECT_EQ(f.canvas.currentStrokePoints.size(), 1u);
    EXPECT_EQ(f.canvas.currentStrokePage, 0);
    f.release(f.at({100, 100}));
    EXPECT_TRUE(f.store->annotations().empty());
    EXPECT_TRUE(f.canvas.currentStrokePoints.empty());
    EXPECT_FALSE(f.canvas.currentStrokePage);
}

TEST(PenTool, StrokeStaysOnItsPageAlongTheEdge)
{
    PenFixture f;
    f.useTool(EditorTool::Kind::pen);
    // Down the page and on into the second page: the points run along the bottom edge.
    f.dragLine(f.at({600, 20}), f.at({700, -300}), 4);
    const auto ink = f.all<InkAnnotation>().at(0);
    for (const QPointF& p : ink.strokes[0]) {
        EXPECT_GE(p.x(), 0);
        EXPECT_LE(p.x(), 612);
        EXPECT_GE(p.y(), 0);
        EXPECT_LE(p.y(), 792);
    }
    // Each coordinate is limited on its own: (700, -300) becomes x 612 and y 0, the bottom right
    // corner.
    EXPECT_EQ(ink.strokes[0].back(), QPointF(612, 0));
    EXPECT_EQ(ink.pageIndex, 0);
}

// Each new width mixes 0.4 of the previous one with 0.6 of the width for the current speed, so a
// sudden change of speed does not show as a jump.
TEST(PenTool, MarkerWidthsFollowTheSpeedSmoothly)
{
    PenFixture f;
    f.useTool(EditorTool::Kind::marker);
    f.toolState().setDefaultLineWidth(4);
    // Ends of the width range for a default of 4. The first point has no speed yet and starts in
    // the middle, at 7.
    const double lo = 2, hi = 12;
    f.press(f.at({100, 100}));
    ASSERT_EQ(f.pen.currentWidths.size(), 1u);
    EXPECT_DOUBLE_EQ(f.pen.currentWidths[0], (lo + hi) / 2);
    // 100 view points in 0.1 s (1000 pt/s), then 100 points in 0.001 s (floored to 1/240 s).
    f.now += 0.1;
    f.drag(f.at({200, 100}));
    const double first = 0.4 * 7 + 0.6 * strokeWidthForSpeed(1000, 4);
    EXPECT_NEAR(f.pen.currentWidths[1], first, 1e-9);
    f.now += 0.001;
    f.drag(f.at({300, 100}));
    // Taken literally, 100 points in 0.001 s would be 100000 pt/s; with the shortest interval of
    // 1/240 s it counts as 24000.
    const double second = 0.4 * first + 0.6 * strokeWidthForSpeed(100 * 240, 4);
    EXPECT_NEAR(f.pen.currentWidths[2], second, 1e-9);
    ASSERT_TRUE(f.canvas.currentStrokeWidths);
    EXPECT_EQ(f.canvas.currentStrokeWidths->size(), 3u);
    f.release(f.at({300, 100}));
    const auto ink = f.all<InkAnnotation>().at(0);
    ASSERT_TRUE(ink.pointWidths);
    const std::vector<double> expected{7, first, second};
    ASSERT_EQ((*ink.pointWidths)[0].size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR((*ink.pointWidths)[0][i], expected[i], 1e-9);
    EXPECT_EQ(ink.lineWidth, 4);
    const double widest = std::max({7.0, (*ink.pointWidths)[0][1], (*ink.pointWidths)[0][2]});
    EXPECT_GT(widest, 7); // the slow first step thickens the stroke beyond its start
    // The bounds must enclose the thickest place; the stored line width of 4 would cut the stroke
    // off.
    EXPECT_EQ(ink.bounds, InkAnnotation::strokeBounds(ink.strokes, widest));
}

// Points drawn as pen carry no width, so after the switch the widths cannot be paired with all
// three points. The stroke is then kept with the plain line width instead of being lost.
TEST(PenTool, MarkerStrokeWithMismatchedWidthsIsStoredUniform)
{
    PenFixture f;
    f.useTool(EditorTool::Kind::pen);
    f.press(f.at({100, 100}));
    f.drag(f.at({150, 100}));
    f.useTool(EditorTool::Kind::marker); // switched during the stroke
    f.drag(f.at({200, 100}));
    f.release(f.at({200, 100}));
    const auto ink = f.all<InkAnnotation>().at(0);
    EXPECT_FALSE(ink.pointWidths);
    EXPECT_EQ(ink.lineWidth, 2);
}

TEST(PenTool, LiveStrokeShowsTheDefaultsAndADragWithoutStrokeIsIgnored)
{
    PenFixture f;
    f.useTool(EditorTool::Kind::highlighter);
    f.toolState().setDefaultColor("not a colour");
    f.toolState().setDefaultOpacity(0.5);
    ToolMouse m;
    // Sent straight to the controller without a press before it.
    f.pen.mouseDragged(m); // no stroke in progress
    EXPECT_TRUE(f.canvas.currentStrokePoints.empty());
    f.press(f.at({100, 100}));
    f.drag(f.at({120, 100}));
    // An unreadable colour is drawn as black, while the annotation keeps the text as it was set.
    // QColor::rgb leaves the opacity out, so that is compared separately.
    EXPECT_EQ(f.canvas.currentStrokeColor.rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(f.canvas.currentStrokeColor.alphaF(), 0.5, 0.01);
    EXPECT_EQ(f.canvas.currentStrokeWidth, 6);
    EXPECT_FALSE(f.canvas.currentStrokeWidths);
    f.release(f.at({120, 100}));
    EXPECT_EQ(f.all<InkAnnotation>().at(0).color, "not a colour");
}
