/*
 * Drives the shape tool with mouse and key input and checks the shapes stored, the preview on the
 * canvas and the undo steps. A drag normally draws a new shape, but a line or arrow stays active
 * after it is drawn, and the next drag may then move one of its endpoints. Tests therefore depend
 * on the order of their gestures. Points are given in page coordinates and turned into view
 * coordinates by at.
 */
#include "tools/controllers/ShapeToolController.h"
#include "tools/support/ToolDriver.h"

#include <gtest/gtest.h>

using namespace davu;
using davu::test::ToolDriver;

namespace {

// Sets up the editor for one shape type. The tool and type are chosen before the controller is
// attached, so it starts out with the right type.
struct ShapeFixture : ToolDriver {
    // The base class is constructed before this member, so its context is ready to be passed on.
    ShapeToolController tool{context};
    explicit ShapeFixture(ShapeType type = ShapeType::rectangle, double scale = 1) : ToolDriver(scale)
    {
        useTool(EditorTool::shape(type));
        toolState().setCurrentShapeType(type);
        use(tool);
    }
    // Draws a line from a to b (page points) and returns it.
    ShapeAnnotation drawLine(QPointF a, QPointF b)
    {
        dragLine(at(a), at(b));
        // Relies on the newest shape being last. The drag must be longer than 5 page points, or
        // the list may be empty and back() undefined.
        return all<ShapeAnnotation>().back();
    }
};

} // namespace

TEST(ShapeTool, OnlyADragLongerThanFivePagePointsAddsAShape)
{
    struct Case {
        QPointF end;
        bool adds;
    };
    // Exactly 5 is not enough, while 5.1 is. The end (103, 104) is 3 across and 4 up, a straight
    // distance of 5, so adding the two axes to 7 would wrongly pass. At scale 2 those 5 page
    // points cover 10 view points.
    for (const Case c : {Case{{105, 100}, false}, Case{{105.1, 100}, true}, Case{{103, 104}, false}}) {
        ShapeFixture f(ShapeType::rectangle, 2); // the threshold is in page points at every zoom
        f.dragLine(f.at({100, 100}), f.at(c.end));
        EXPECT_EQ(f.all<ShapeAnnotation>().size(), c.adds ? 1u : 0u) << c.end.x();
        // The preview has to be gone after the release whether or not a shape was added.
        EXPECT_FALSE(f.canvas.shapePreviewStart);
        EXPECT_FALSE(f.canvas.shapePreviewPage);
    }
}

TEST(ShapeTool, RectangleTakesItsPointsBoundsAndStyle)
{
    ShapeFixture f;
    f.toolState().setDefaultLineWidth(2);
    f.toolState().setDefaultColor("#00FF00");
    f.toolState().setDefaultFillColor(QStringLiteral("#0000FF"));
    f.toolState().setDefaultHatchPattern(HatchPattern::diagonal);
    f.toolState().setDefaultOpacity(0.7);
    f.dragLine(f.at({100, 100}), f.at({50, 150}));
    const auto s = f.all<ShapeAnnotation>().at(0);
    EXPECT_EQ(s.shapeType, ShapeType::rectangle);
    EXPECT_EQ(s.startPoint, QPointF(100, 100));
    EXPECT_EQ(s.endPoint, QPointF(50, 150));
    // The drag runs to the left, yet the bounds are normalised: x 50 to 100 and y 100 to 150,
    // widened on each side by half the line width of 2. The start and end points keep the order in
    // which they were drawn.
    EXPECT_EQ(s.bounds, QRectF(49, 99, 52, 52));
    EXPECT_EQ(s.color, "#00FF00");
    EXPECT_EQ(s.fillColor, "#0000FF");
    EXPECT_EQ(s.hatchPattern, HatchPattern::diagonal);
    EXPECT_EQ(s.opacity, 0.7);
    EXPECT_EQ(s.rotation, 0);
    EXPECT_FALSE(f.tool.activeShapeID); // a rectangle leaves nothing active
    EXPECT_EQ(f.undoSteps(), 1);
}

TEST(ShapeTool, PreviewFollowsTheDragAndStopsAtThePageEdge)
{
    ShapeFixture f(ShapeType::circle);
    f.toolState().setDefaultColor("bogus");
    f.toolState().setDefaultLineWidth(3);
    f.press(f.at({100, 700}));
    f.drag(f.at({700, 900})); // beyond the right and top edges
    EXPECT_EQ(f.canvas.shapePreviewStart, QPointF(100, 700));
    // The page is 612 by 792 points, and each axis is limited on its own.
    EXPECT_EQ(f.canvas.shapePreviewEnd, QPointF(612, 792));
    EXPECT_EQ(f.canvas.shapePreviewType, ShapeType::circle);
    // A colour name that cannot be parsed is previewed in black.
    EXPECT_EQ(f.canvas.shapePreviewColor, QColor(Qt::black));
    EXPECT_EQ(f.canvas.shapePreviewLineWidth, 3);
    EXPECT_EQ(f.canvas.shapePreviewPage, 0);
    // The release point is outside the page too, so the stored shape needs the same limit as the
    // preview.
    f.release(f.at({700, 900}));
    EXPECT_EQ(f.all<ShapeAnnotation>().at(0).endPoint, QPointF(612, 792));
}

TEST(ShapeTool, PressInTheGapBetweenPagesStartsOnThePageEdge)
{
    ShapeFixture f;
    // 4 view points below page 0's bottom edge, in the gap: page 0 is nearest.
    f.dragLine(QPointF(100, 796), f.at({200, 100}));
    // View y runs down and page y runs up, so 4 points below the bottom edge would be page y -4,
    // which is moved to 0.
    EXPECT_EQ(f.all<ShapeAnnotation>().at(0).startPoint, QPointF(100, 0));
}

TEST(ShapeTool, LineOrArrowStaysActiveWithDraggableEndpoints)
{
    for (const ShapeType type : {ShapeType::line, ShapeType::arrow}) {
        ShapeFixture f(type);
        const auto line = f.drawLine({100, 100}, {300, 100});
        ASSERT_EQ(f.tool.activeShapeID, line.id);
        EXPECT_EQ(f.canvas.vertexEditActiveID, line.id);
        // Grab the end point 4 points off its centre and drag: the offset is kept.
        f.dragLine(f.at({304, 100}), f.at({304, 150}));
        const auto moved = f.all<ShapeAnnotation>();
        // Still one shape: the second drag edited the line instead of drawing another.
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0].endPoint, QPointF(300, 150));
        EXPECT_EQ(moved[0].startPoint, QPointF(100, 100));
        EXPECT_EQ(f.undoSteps(), 2); // the line, then the whole endpoint drag
    }
}

TEST(ShapeTool, EndpointReachAndDeadZone)
{
    struct Case {
        const char* name;
        QPointF press; // page points (view = page at scale 1)
        QPointF release;
        std::optional<QPointF> start, end; // expected after the gesture; none: a new shape was drawn
    };
    // With the start at (100, 100), a press at x 89 is 11 points away and takes hold of it, but
    // one at x 88 is 12 away and does not. A drag of 2 points on an endpoint is too short to move
    // it.
    const std::vector<Case> cases = {
        {"11 points from the start grabs it", {89, 100}, {89, 60}, QPointF(100, 60), QPointF(300, 100)},
        {"12 points away starts a new shape", {88, 100}, {88, 60}, std::nullopt, std::nullopt},
        {"both in reach: the nearer wins", {295, 100}, {295, 120}, QPointF(100, 100), QPointF(300, 120)},
        {"under the dead zone changes nothing", {300, 100}, {302, 100}, QPointF(100, 100), QPointF(300, 100)},
        {"dragged past the page edge stops on it", {300, 100}, {900, 100}, QPointF(100, 100), QPointF(612, 100)},
    };
    for (const auto& c : cases) {
        ShapeFixture f(ShapeType::line);
        // This case is picked out by its name, so renaming it would send it down the common path
        // with the long line. It draws its own line from x 280 to 300 and checks the start against
        // that, not against the table.
        if (std::string(c.name).find("both") != std::string::npos) {
            f.drawLine({280, 100}, {300, 100});
            f.dragLine(f.at(c.press), f.at(c.release));
            const auto s = f.all<ShapeAnnotation>();
            ASSERT_EQ(s.size(), 1u) << c.name;
            EXPECT_EQ(s[0].startPoint, QPointF(280, 100)) << c.name;
            EXPECT_EQ(s[0].endPoint, *c.end) << c.name;
            continue;
        }
        f.drawLine({100, 100}, {300, 100});
        f.dragLine(f.at(c.press), f.at(c.release));
        const auto s = f.all<ShapeAnnotation>();
        if (!c.start) {
            EXPECT_EQ(s.size(), 2u) << c.name;
            continue;
        }
        ASSERT_EQ(s.size(), 1u) << c.name;
        EXPECT_EQ(s[0].startPoint, *c.start) << c.name;
        EXPECT_EQ(s[0].endPoint, *c.end) << c.name;
        // An untouched line has only the step that drew it; a moved endpoint adds one more.
        const int expectedSteps = *c.start == QPointF(100, 100) && *c.end == QPointF(300, 100) ? 1 : 2;
        EXPECT_EQ(f.undoSteps(), expectedSteps) << c.name;
    }
}

TEST(ShapeTool, ClickDeactivatesAndLockedLineHasNoHandles)
{
    ShapeFixture f(ShapeType::arrow);
    const auto arrow = f.drawLine({100, 100}, {300, 100});
    f.click(f.at({400, 400}));
    EXPECT_FALSE(f.tool.activeShapeID);
    EXPECT_FALSE(f.canvas.vertexEditActiveID);
    // The click ends the activity without drawing anything, since it covers no distance.
    EXPECT_EQ(f.store->annotations().size(), 1u);

    // The click above cleared the active shape, so it is set again by hand before the lock is
    // tested.
    f.tool.setActiveShapeID(arrow.id);
    f.store->setLocked({arrow.id}, true);
    // The press lands exactly on the arrow's end point, so only the lock keeps it from being
    // grabbed.
    f.dragLine(f.at({300, 100}), f.at({300, 200}));
    const auto shapes = f.all<ShapeAnnotation>();
    ASSERT_EQ(shapes.size(), 2u); // a new arrow instead of an edit
    EXPECT_EQ(shapes[0].endPoint, QPointF(300, 100));
}

TEST(ShapeTool, EscapeAndDeleteActOnTheActiveLineOnly)
{
    struct Case {
        int key;
        bool removes;
    };
    for (const Case c : {Case{Qt::Key_Escape, false}, Case{Qt::Key_Backspace, true}, Case{Qt::Key_Delete, true}}) {
        ShapeFixture f(ShapeType::line);
        EXPECT_FALSE(f.key(c.key)); // nothing active: the key goes on
        f.drawLine({100, 100}, {300, 100});
        // All three keys are consumed and deactivate the line; only Backspace and Delete also
        // remove it.
        EXPECT_TRUE(f.key(c.key));
        EXPECT_FALSE(f.tool.activeShapeID);
        EXPECT_EQ(f.store->annotations().empty(), c.removes);
        EXPECT_FALSE(f.key(Qt::Key_A));
    }
    ShapeFixture locked(ShapeType::line);
    const auto line = locked.drawLine({100, 100}, {300, 100});
    locked.store->setLocked({line.id}, true);
    // The key still counts as handled although the locked line stays, so it is not passed on.
    EXPECT_TRUE(locked.key(Qt::Key_Backspace));
    EXPECT_EQ(locked.store->annotations().size(), 1u); // a locked shape is kept
}
