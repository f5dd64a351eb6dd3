/*
 * Pins down what a selection offers for each kind of annotation: its handle set, whether and how
 * it rotates, whether its aspect ratio is locked, and how many vertices it must keep. Small
 * builders make the annotations, and one table runs them through the policy functions, which take
 * a pointer where null means nothing is selected. A second table checks vertex deletion, which
 * depends on the minimum counts pinned in the first.
 */
#include "tools/controllers/SelectionActions.h"
#include "tools/geometry/SelectionPolicy.h"

#include <gtest/gtest.h>

#include <limits>

using namespace davu;
using Set = SelectionPolicy::HandleSet;

namespace {

AnyAnnotation shapeOf(ShapeType type)
{
    ShapeAnnotation s;
    s.shapeType = type;
    return s;
}

// Places the points on a parabola, so that for any count they are distinct and no three lie on one
// line.
AnyAnnotation poly(bool closed, int count)
{
    PolyShapeAnnotation p;
    p.isClosed = closed;
    for (int i = 0; i < count; ++i)
        p.vertices.push_back(QPointF(i, i * i));
    return p;
}

// The path is left open unless asked for, so when an area reports itself closed the answer comes
// from its kind and not from the flag.
AnyAnnotation measureOf(MeasureKind kind, int count, bool closed = false)
{
    MeasureAnnotation m;
    m.kind = kind;
    m.isClosed = closed;
    for (int i = 0; i < count; ++i)
        m.vertices.push_back(QPointF(i, i * i));
    return m;
}

// Takes its argument by value, so the lock is set on a copy and the caller's annotation stays as
// it was.
AnyAnnotation lockedCopy(AnyAnnotation a)
{
    a.base().isLocked = true;
    return a;
}

// Stands in as the minimum for kinds whose vertices cannot be removed. Deletion needs more
// vertices than the minimum, and no count exceeds the largest 64-bit value, so such kinds need no
// special case.
constexpr qint64 never = std::numeric_limits<qint64>::max();

} // namespace

TEST(SelectionPolicy, AnswersPerKind)
{
    struct Case {
        const char* name;
        // An empty value stands for no selection and is passed to the policy as a null pointer.
        std::optional<AnyAnnotation> a;
        Set set;
        // The rows below fill these fields by position. As all five share a type, swapping two
        // columns still compiles and silently tests the wrong rule.
        bool rotatable, byVertices, aspect, vertexHandles, closed;
        qint64 minimum;
    };
    // Several answers do not follow from each other. Locking an annotation changes none of them. A
    // chart keeps its aspect ratio despite having all eight handles. Polygons rotate, but only
    // perimeters and areas do so by moving their vertices. An angle has the vertices set and yet
    // no vertex handles. A closed polygon needs 3 vertices, while a closed perimeter still gets by
    // with 2.
    const Case cases[] = {
        {"ink", InkAnnotation{}, Set::cornersLocked, true, false, true, false, false, never},
        {"locked ink keeps its set", lockedCopy(InkAnnotation{}), Set::cornersLocked, true, false, true, false, false,
         never},
        {"image", ImageAnnotation{}, Set::cornersLocked, true, false, true, false, false, never},
        {"stamp", StampAnnotation{}, Set::cornersLocked, true, false, true, false, false, never},
        {"signature", SignatureAnnotation{}, Set::cornersLocked, true, false, true, false, false, never},
        {"sticker", StickerAnnotation{}, Set::cornersLocked, true, false, true, false, false, never},
        {"line", shapeOf(ShapeType::line), Set::endpoints, false, false, false, false, false, never},
        {"arrow", shapeOf(ShapeType::arrow), Set::endpoints, false, false, false, false, false, never},
        {"rectangle", shapeOf(ShapeType::rectangle), Set::box8, true, false, false, false, false, never},
        {"cloud", shapeOf(ShapeType::cloud), Set::box8, true, false, false, false, false, never},
        {"free text", FreeTextAnnotation{}, Set::box8, true, false, false, false, false, never},
        {"link", LinkAnnotation{}, Set::box8, false, false, false, false, false, never},
        {"redact", RedactAnnotation{}, Set::box8, false, false, false, false, false, never},
        {"chart keeps aspect with box8", ChartAnnotation{}, Set::box8, true, false, true, false, false, never},
        {"sticky note", StickyNoteAnnotation{}, Set::none, false, false, false, false, false, never},
        {"text markup", TextMarkupAnnotation{}, Set::none, false, false, false, false, false, never},
        {"audio", AudioAnnotation{}, Set::none, false, false, false, false, false, never},
        {"file", FileAttachAnnotation{}, Set::none, false, false, false, false, false, never},
        {"closed polygon", poly(true, 3), Set::vertices, true, false, false, true, true, 3},
        {"open polygon", poly(false, 3), Set::vertices, true, false, false, true, false, 2},
        {"distance", measureOf(MeasureKind::distance, 2), Set::endpoints, false, false, false, false, false, never},
        {"perimeter", measureOf(MeasureKind::perimeter, 3), Set::vertices, true, true, false, true, false, 2},
        {"closed perimeter", measureOf(MeasureKind::perimeter, 3, true), Set::vertices, true, true, false, true, true,
         2},
        {"area closes always", measureOf(MeasureKind::area, 3), Set::vertices, true, true, false, true, true, 3},
        {"angle", measureOf(MeasureKind::angle, 3), Set::vertices, false, false, false, false, false, never},
        {"nothing", std::nullopt, Set::none, false, false, false, false, false, never},
    };
    for (const Case& c : cases) {
        // Points into the table's own entry, which outlives the loop body, so nothing is copied.
        const AnyAnnotation* a = c.a ? &*c.a : nullptr;
        EXPECT_EQ(SelectionPolicy::handleSet(a), c.set) << c.name;
        EXPECT_EQ(SelectionPolicy::isRotatable(a), c.rotatable) << c.name;
        EXPECT_EQ(SelectionPolicy::rotatesByVertices(a), c.byVertices) << c.name;
        EXPECT_EQ(SelectionPolicy::locksAspectRatio(a), c.aspect) << c.name;
        EXPECT_EQ(SelectionPolicy::hasVertexHandles(a), c.vertexHandles) << c.name;
        EXPECT_EQ(SelectionPolicy::isClosedPath(a), c.closed) << c.name;
        EXPECT_EQ(SelectionPolicy::minimumVertexCount(a), c.minimum) << c.name;
    }
    const AnyAnnotation arrow = shapeOf(ShapeType::arrow);
    EXPECT_TRUE(SelectionPolicy::isLineOrArrow(&arrow));
    const AnyAnnotation area = measureOf(MeasureKind::area, 3);
    EXPECT_EQ(SelectionPolicy::measureKind(&area), MeasureKind::area);
    // Anything that is not a measurement also answers distance, so this value alone does not prove
    // that the annotation is one.
    EXPECT_EQ(SelectionPolicy::measureKind(&arrow), MeasureKind::distance);
}

TEST(SelectionPolicy, VertexDeletion)
{
    struct Case {
        const char* name;
        AnyAnnotation a;
        bool deletable;
    };
    // The count must exceed the minimum, since one vertex is about to go: a closed polygon of 4
    // may drop to 3, one of 3 may not, and an open one of 3 may drop to 2. An angle is refused
    // even with 5 vertices.
    const Case cases[] = {
        {"closed polygon of 3", poly(true, 3), false}, {"closed polygon of 4", poly(true, 4), true},
        {"open polygon of 3", poly(false, 3), true},   {"open polygon of 2", poly(false, 2), false},
        {"area of 3", measureOf(MeasureKind::area, 3), false}, {"area of 4", measureOf(MeasureKind::area, 4), true},
        {"perimeter of 3", measureOf(MeasureKind::perimeter, 3), true},
        {"angle never", measureOf(MeasureKind::angle, 5), false}, {"ink never", InkAnnotation{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canDeleteVertex(&c.a), c.deletable) << c.name;
    // With nothing selected there is nothing to delete, and null must be accepted.
    EXPECT_FALSE(canDeleteVertex(nullptr));
}
