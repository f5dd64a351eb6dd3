/*
 * Checks drawing and editing of polygons and polylines by single clicks. Clicks collect vertices
 * in a draft held by the tool and mirrored in the canvas preview; Return, a double click or a
 * click near the first vertex turns it into one stored annotation. That annotation then stays
 * active, so its vertices can be dragged until a press elsewhere leaves it. Keys act on the draft
 * if there is one, otherwise on the active shape, and are passed on when there is neither.
 */
#include "tools/controllers/PolyToolController.h"
#include "tools/support/ToolDriver.h"

#include <gtest/gtest.h>

using namespace davu;
using davu::test::ToolDriver;

namespace {

struct PolyFixture : ToolDriver {
    PolyToolController tool{context};
    explicit PolyFixture(bool closed = true)
    {
        // The tool kind and isClosed describe the same choice and have to be set together.
        useTool(closed ? EditorTool::Kind::polygon : EditorTool::Kind::polyline);
        tool.isClosed = closed;
        use(tool);
    }
    void clickAll(std::initializer_list<QPointF> points)
    {
        for (const QPointF& p : points)
            click(at(p));
    }
};

} // namespace

// A polyline needs two vertices and a polygon three. With fewer, Return is still taken, but the
// draft is thrown away and nothing is stored.
TEST(PolyTool, FinishingNeedsTheMinimumVertexCount)
{
    struct Case {
        bool closed;
        std::vector<QPointF> points;
        bool adds;
    };
    const std::vector<Case> cases = {
        {false, {{100, 100}}, false},
        {false, {{100, 100}, {200, 100}}, true},
        {true, {{100, 100}, {200, 100}}, false},
        {true, {{100, 100}, {200, 100}, {200, 200}}, true},
    };
    for (const auto& c : cases) {
        PolyFixture f(c.closed);
        f.toolState().setDefaultFillColor(QStringLiteral("#112233"));
        for (const QPointF& p : c.points)
            f.click(f.at(p));
        EXPECT_TRUE(f.key(Qt::Key_Return));
        const auto polys = f.all<PolyShapeAnnotation>();
        ASSERT_EQ(polys.size(), c.adds ? 1u : 0u) << c.points.size();
        EXPECT_TRUE(f.tool.vertices.empty());
        EXPECT_FALSE(f.tool.page);
        EXPECT_FALSE(f.canvas.polyPreviewVertices);
        if (!c.adds)
            continue;
        const auto& p = polys[0];
        EXPECT_EQ(p.vertices, c.points);
        EXPECT_EQ(p.isClosed, c.closed);
        // A default fill is set in all cases, but only the closed shape takes it.
        EXPECT_EQ(p.fillColor, c.closed ? std::optional<QString>("#112233") : std::nullopt);
        EXPECT_EQ(p.bounds, PolyShapeAnnotation::boundingRect(c.points, p.lineWidth));
        EXPECT_EQ(f.tool.activePolyID, p.id);
        EXPECT_EQ(f.canvas.vertexEditActiveID, p.id);
        // Comes last because counting the steps also undoes them.
        EXPECT_EQ(f.undoSteps(), 1);
    }
    PolyFixture empty;
    EXPECT_FALSE(empty.key(Qt::Key_Enter)); // no draft: the key goes on
}

// Closing needs at least three vertices and a click less than 14 points away. The click that
// closes adds no vertex of its own.
TEST(PolyTool, ClickNearTheFirstVertexClosesThePolygon)
{
    struct Case {
        double offset; // view points from the first vertex
        size_t draftVertices;
        bool closes;
    };
    // Below 12 through the handle, 12 to 14 through the close radius.
    for (const Case c : {Case{11, 3, true}, Case{13, 3, true}, Case{14, 3, false}, Case{5, 2, false},
                         Case{13, 2, false}}) {
        PolyFixture f;
        const std::vector<QPointF> draft = {{100, 100}, {300, 100}, {300, 300}};
        for (size_t i = 0; i < c.draftVertices; ++i)
            f.click(f.at(draft[i]));
        // Goes left from (100, 100), away from the other vertices, so only the distance to the
        // first one counts.
        f.click(f.at({100 - c.offset, 100}));
        const auto polys = f.all<PolyShapeAnnotation>();
        ASSERT_EQ(polys.size(), c.closes ? 1u : 0u) << c.offset;
        if (c.closes)
            EXPECT_EQ(polys[0].vertices.size(), 3u);
        else if (c.offset >= 12)
            EXPECT_EQ(f.tool.vertices.size(), c.draftVertices + 1) << c.offset;
        else
            EXPECT_EQ(f.tool.vertices.size(), c.draftVertices) << "a click on a vertex adds none";
    }
}

// The double click sets the last vertex and finishes in one go; its second press must not add
// (200, 150) again.
TEST(PolyTool, DoubleClickCommitsWithoutADuplicateVertex)
{
    PolyFixture f(false);
    f.click(f.at({100, 100}));
    f.doubleClick(f.at({200, 150}));
    const auto polys = f.all<PolyShapeAnnotation>();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].vertices, (std::vector<QPointF>{{100, 100}, {200, 150}}));
}

// A draft belongs to the page of its first click. Over another page the candidate keeps its last
// position, and a click there is ignored.
TEST(PolyTool, RubberBandStaysOnTheDraftPage)
{
    PolyFixture f;
    f.click(f.at({100, 100}));
    f.hover(f.at({150, 120}));
    EXPECT_EQ(f.tool.candidate, QPointF(150, 120));
    EXPECT_EQ(f.canvas.polyPreviewCandidate, QPointF(150, 120));
    f.hover(f.at({150, 500}, 1)); // over page 1
    EXPECT_EQ(f.tool.candidate, QPointF(150, 120));
    f.click(f.at({150, 500}, 1));
    EXPECT_EQ(f.tool.vertices.size(), 1u);
    EXPECT_EQ(f.canvas.polyPreviewPage, 0);
}

TEST(PolyTool, DraftVertexDragKeepsTheOffsetAndStopsAtTheEdge)
{
    PolyFixture f;
    f.clickAll({{100, 100}, {300, 100}});
    // The press is 3 points to the right of the vertex. That distance is kept, so the release at x
    // 303 leaves the vertex at x 300.
    f.dragLine(f.at({303, 100}), f.at({303, 130}));
    EXPECT_EQ(f.tool.vertices[1], QPointF(300, 130));
    f.dragLine(f.at({300, 130}), f.at({300, 1000}));
    // The pointer goes to y 1000, but the vertex stops at the page height of 792.
    EXPECT_EQ(f.tool.vertices[1], QPointF(300, 792));
    EXPECT_TRUE(f.store->annotations().empty());
}

// Once stored, the shape is changed directly in the store while dragging, and the six moves of one
// drag are joined into one step.
TEST(PolyTool, ActivePolygonVertexDragIsOneUndoStep)
{
    PolyFixture f;
    f.clickAll({{100, 100}, {300, 100}, {300, 300}});
    f.key(Qt::Key_Return);
    const QUuid id = f.tool.activePolyID.value();
    f.dragLine(f.at({300, 300}), f.at({350, 320}), 6);
    EXPECT_EQ(f.store->annotationWithID(id)->as<PolyShapeAnnotation>()->vertices[2], QPointF(350, 320));
    // A drag that returns to its start leaves no step.
    f.press(f.at({100, 100}));
    f.drag(f.at({140, 100}));
    f.drag(f.at({100, 100}));
    f.release(f.at({100, 100}));
    EXPECT_EQ(f.undoSteps(), 2); // the polygon and the one real drag
}

// The first click on empty paper after finishing only gives up the active shape, so that it does
// not start a new one by accident. A drag there shows intent and does both at once.
TEST(PolyTool, AfterCommitAClickOnlyLeavesAndADragStartsANewDraft)
{
    PolyFixture f;
    f.clickAll({{100, 100}, {300, 100}, {300, 300}});
    f.key(Qt::Key_Return);
    f.click(f.at({500, 500}));
    EXPECT_FALSE(f.tool.activePolyID);
    EXPECT_TRUE(f.tool.vertices.empty());
    f.click(f.at({500, 500}));
    EXPECT_EQ(f.tool.vertices.size(), 1u);

    PolyFixture g;
    g.clickAll({{100, 100}, {300, 100}, {300, 300}});
    g.key(Qt::Key_Return);
    g.dragLine(g.at({500, 500}), g.at({520, 540}));
    EXPECT_FALSE(g.tool.activePolyID);
    // The first vertex lies where the drag ended, not where it was pressed.
    EXPECT_EQ(g.tool.vertices, (std::vector<QPointF>{{520, 540}}));
}

// Backspace and Delete take back one vertex at a time, Escape drops the whole draft, and with no
// draft Backspace deletes the active shape.
TEST(PolyTool, Keys)
{
    PolyFixture f;
    EXPECT_FALSE(f.key(Qt::Key_Escape));
    EXPECT_FALSE(f.key(Qt::Key_Backspace));
    f.clickAll({{100, 100}, {200, 100}});
    EXPECT_TRUE(f.key(Qt::Key_Backspace));
    EXPECT_EQ(f.tool.vertices.size(), 1u);
    EXPECT_TRUE(f.key(Qt::Key_Delete));
    EXPECT_TRUE(f.tool.vertices.empty());
    // With its last vertex gone the draft no longer holds on to a page, so the next one may start
    // anywhere.
    EXPECT_FALSE(f.tool.page); // the page is free again
    f.clickAll({{100, 100}, {200, 100}});
    EXPECT_TRUE(f.key(Qt::Key_Escape));
    EXPECT_TRUE(f.tool.vertices.empty());
    f.clickAll({{100, 100}, {200, 100}, {200, 200}});
    f.key(Qt::Key_Return);
    ASSERT_TRUE(f.tool.activePolyID);
    const QUuid id = *f.tool.activePolyID;
    f.store->setLocked({id}, true);
    // The key is passed on and the shape stays active, so it can be deleted once it is unlocked.
    EXPECT_FALSE(f.key(Qt::Key_Backspace)); // locked: not deletable here
    f.store->setLocked({id}, false);
    EXPECT_TRUE(f.key(Qt::Key_Backspace));
    EXPECT_TRUE(f.store->annotations().empty());
    EXPECT_FALSE(f.tool.activePolyID);
    EXPECT_FALSE(f.key(Qt::Key_Escape));
}
