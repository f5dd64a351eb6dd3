/*
 * Checks which annotation a point picks and how single points of an annotation are dragged or
 * inserted. Hit tests ask the tool directly with page points, while the vertex tests go through
 * whole gestures that start at the handle centres computed for the selected annotation. Those
 * centres are canvas points with y down, so results are compared after conversion to page points
 * with y up. Each vertex test reads the annotation back from the store, as the local copy keeps
 * the original points.
 */
#include "tools/controllers/SelectToolController.h"

#include "tools/support/SelectFixture.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

using Fixture = SelectFixture<SelectToolController>;

InkAnnotation inkLine(QPointF a, QPointF b)
{
    InkAnnotation k;
    k.id = QUuid::createUuid();
    k.color = QStringLiteral("#000000");
    k.strokes = {{a, b}};
    // Normalizing allows the ends in either order, and the margin of 2 keeps a level or upright
    // line from having an empty box.
    k.bounds = QRectF(a, b).normalized().adjusted(-2, -2, 2, 2);
    return k;
}

MeasureAnnotation distance(QPointF a, QPointF b)
{
    MeasureAnnotation m;
    m.id = QUuid::createUuid();
    m.color = QStringLiteral("#FF0000");
    m.vertices = {a, b};
    // The bounds are derived from the vertices, so these must be set first.
    m.bounds = m.computedBounds();
    return m;
}

} // namespace

TEST(SelectHitTest, HitTable)
{
    struct Case {
        const char* name;
        AnyAnnotation annotation;
        double scale;
        QPointF point; // page space
        bool hit;
    };
    auto rect = rectangleShape(100, 100, 200, 100); // page x 100…300, y 592…692
    auto typed = boxed<SignatureAnnotation>(100, 300, 200, 100);
    typed.kind = SignatureKind::text;
    auto drawn = typed;
    // A signature without a kind is treated like a drawn one: only its strokes can be hit, not its
    // box. The copy shares the typed one's id, which is harmless because each case loads a single
    // annotation.
    drawn.kind.reset();
    drawn.strokes = {{{100, 400}, {120, 420}}};
    auto turnedInk = inkLine({200, 300}, {400, 300});
    turnedInk.rotation = 90; // shown as a vertical line through (300, 300)
    // Ink reaches up to but not including 15 page points. A measurement reaches 8 canvas points,
    // so its page distance is 8 divided by the scale: 2 at zoom 4, 16 at zoom 0.5 and 800 at zoom
    // 0.01, which is why a point 700 away still hits.
    const std::vector<Case> cases = {
        {"14 points beside a rectangle", rect, 1, {314, 650}, true},
        {"16 points beside a rectangle", rect, 1, {316, 650}, false},
        {"14.9 points from an ink line", inkLine({100, 100}, {300, 100}), 1, {200, 114.9}, true},
        {"exactly 15 points from an ink line", inkLine({100, 100}, {300, 100}), 1, {200, 115}, false},
        {"typed signature, middle", typed, 1, {200, 442}, true},
        {"drawn signature, middle of its box", drawn, 1, {250, 442}, false},
        {"drawn signature, on its stroke", drawn, 1, {110, 410}, true},
        {"turned ink where it shows", turnedInk, 1, {300, 380}, true},
        {"turned ink where it would lie unturned", turnedInk, 1, {380, 300}, false},
        {"measurement at zoom 4, 1.9 away", distance({100, 100}, {300, 100}), 4, {200, 101.9}, true},
        {"measurement at zoom 4, 2.2 away", distance({100, 100}, {300, 100}), 4, {200, 102.2}, false},
        {"measurement at zoom 0.5, 15.9 away", distance({100, 100}, {300, 100}), 0.5, {200, 115.9}, true},
        {"measurement at zoom 0.5, 16.5 away", distance({100, 100}, {300, 100}), 0.5, {200, 116.5}, false},
        {"measurement at zoom 0.01, 700 away", distance({100, 100}, {300, 100}), 0.01, {200, 800}, true},
    };
    for (const Case& c : cases) {
        Fixture f({letterPage()}, c.scale);
        f.load({c.annotation});
        EXPECT_EQ(f.tool.hitAnnotation(0, c.point).has_value(), c.hit) << c.name;
    }
}

TEST(SelectHitTest, TopmostWinsAndEmptyStrokesAreSkipped)
{
    Fixture f;
    auto below = rectangleShape(100, 100, 200, 100);
    auto above = rectangleShape(150, 120, 50, 50);
    InkAnnotation empty;
    empty.id = QUuid::createUuid();
    // The first stroke has no point to measure from and must be skipped without ending the search.
    // The second is a single dot, which still counts.
    empty.strokes = {{}, {{160, 640}}};
    empty.bounds = QRectF(150, 630, 20, 20);
    f.load({below, above, empty});
    EXPECT_EQ(f.tool.hitAnnotation(0, {160, 645})->id(), empty.id) << "its second stroke is found";
    // This point is about 15.8 from the dot, just out of its reach, so the search goes on to the
    // next annotation down.
    EXPECT_EQ(f.tool.hitAnnotation(0, {175, 645})->id(), above.id);
    EXPECT_FALSE(f.tool.hitAnnotation(1, {175, 645}).has_value());
}

TEST(SelectHitTest, BodyReachesTwoPointsPastTheFrame)
{
    Fixture f;
    auto shape = rectangleShape(100, 100, 200, 100);
    f.load({shape});
    const auto handles = f.canvas.selectionHandles(shape, 0);
    const QRectF R = handles.frame.rect;
    // The limit is inclusive and counts in canvas points below the frame: 2 belongs to the body,
    // 2.1 does not.
    EXPECT_TRUE(f.tool.bodyContains(shape, handles, {R.center().x(), R.bottom() + 2}));
    EXPECT_FALSE(f.tool.bodyContains(shape, handles, {R.center().x(), R.bottom() + 2.1}));
}

TEST(SelectVertices, PlusMarkerDragAndClickInsertInOneUndoStep)
{
    // Dragging a plus marker and merely clicking it must both insert a vertex and differ only in
    // where it lands.
    for (bool drags : {true, false}) {
        Fixture f;
        PolyShapeAnnotation p;
        p.id = QUuid::createUuid();
        p.color = QStringLiteral("#0000FF");
        p.vertices = {{100, 600}, {300, 600}, {200, 700}};
        p.bounds = PolyShapeAnnotation::boundingRect(p.vertices, p.lineWidth);
        f.load({p});
        f.store->select(p.id);
        const auto frame = f.canvas.selectionHandles(p, 0).frame;
        // The outline is closed, so three vertices have three edges with one marker each.
        ASSERT_EQ(frame.plusCenters.size(), 3u);
        const QPointF plus = frame.plusCenters[0]; // between vertex 0 and 1
        if (drags)
            f.gesture(plus, plus + QPointF(0, 40));
        else
            f.click(plus);
        const AnyAnnotation now = f.current(p.id);
        const auto* after = now.as<PolyShapeAnnotation>();
        ASSERT_EQ(after->vertices.size(), 4u) << drags;
        const QPointF expected = GestureKit::canvasToPage(f.context, 0, plus + QPointF(0, drags ? 40 : 0));
        EXPECT_NEAR(after->vertices[1].x(), expected.x(), 1e-6) << drags;
        EXPECT_NEAR(after->vertices[1].y(), expected.y(), 1e-6) << drags;
        // The new vertex goes between 0 and 1, takes index 1 and becomes the selected one.
        EXPECT_EQ(f.store->selectedVertexIndex(), 1) << drags;
        EXPECT_EQ(f.undoAll(), 1) << drags;
        EXPECT_EQ(f.current(p.id).as<PolyShapeAnnotation>()->vertices, p.vertices) << drags;
    }
}

TEST(SelectVertices, MeasurementPointsSnapTo45DegreesAndStayOnThePage)
{
    struct Case {
        const char* name;
        QPointF dragTo; // canvas, for the second point; the first is at canvas (100, 300)
        QPointF expected; // page
    };
    // The first point is 100 away. Dragging to (200, 303) is under 2 degrees off level, so the
    // line is straightened but keeps its length of about 100.04. The third case is 5 degrees off
    // and stays, and the second has a similar small angle but is only 15 long, too short to snap.
    const Case cases[] = {
        {"long and nearly level: straightened", {200, 303}, {100 + std::hypot(100.0, 3.0), 492}},
        {"short: kept as dragged", {115, 300.5}, {115, 491.5}},
        {"5 degrees off: kept", {200, 300 + 100 * std::tan(5 * M_PI / 180)},
         {200, 492 - 100 * std::tan(5 * M_PI / 180)}},
        {"past the page edge: clamped", {700, 250}, {612, 542}},
    };
    for (const Case& c : cases) {
        Fixture f;
        const auto m = distance({100, 492}, {200, 492});
        f.load({m});
        f.store->select(m.id);
        const auto frame = f.canvas.selectionHandles(m, 0).frame;
        ASSERT_EQ(frame.vertexCenters.size(), 2u);
        f.gesture(frame.vertexCenters[1], c.dragTo);
        const AnyAnnotation now = f.current(m.id);
        const auto* after = now.as<MeasureAnnotation>();
        EXPECT_NEAR(after->vertices[1].x(), c.expected.x(), 1e-6) << c.name;
        EXPECT_NEAR(after->vertices[1].y(), c.expected.y(), 1e-6) << c.name;
        // Only the dragged end may change; snapping must not shift the anchor.
        EXPECT_EQ(after->vertices[0], m.vertices[0]) << c.name;
        EXPECT_EQ(f.store->selectedVertexIndex(), -1) << c.name << ": a drag selects no vertex";
        EXPECT_EQ(f.undoAll(), 1) << c.name;
    }
}

TEST(SelectVertices, LineEndsMove)
{
    Fixture f;
    ShapeAnnotation line;
    line.id = QUuid::createUuid();
    line.shapeType = ShapeType::line;
    line.color = QStringLiteral("#000000");
    line.startPoint = {100, 500};
    line.endPoint = {300, 500};
    line.bounds = QRectF(98, 498, 204, 4);
    f.load({line});
    f.store->select(line.id);
    const auto frame = f.canvas.selectionHandles(line, 0).frame;
    ASSERT_EQ(frame.vertexCenters.size(), 2u);
    // Up on the canvas is a growing y on the page, so (20, -30) takes the end from (300, 500) to
    // (320, 530).
    f.gesture(frame.vertexCenters[1], frame.vertexCenters[1] + QPointF(20, -30));
    const AnyAnnotation now = f.current(line.id);
    const auto* after = now.as<ShapeAnnotation>();
    EXPECT_EQ(after->startPoint, line.startPoint);
    EXPECT_NEAR(after->endPoint.x(), 320, 1e-6);
    EXPECT_NEAR(after->endPoint.y(), 530, 1e-6);
}
