/*
 * Decides from an annotation's type, and where needed its shape type, measurement kind or closed
 * flag, which handles it offers and how it reacts to them. The questions build on one another:
 * isLineOrArrow steers the handle set and rotation, which in turn feed aspect locking and turning
 * by vertices. An absent annotation gets the most restrictive answer, and canDeleteVertex compares
 * the vertex count with the minimum for the type.
 */
#include "tools/geometry/SelectionPolicy.h"

#include <limits>

namespace davu {

namespace SelectionPolicy {

HandleSet handleSet(const AnyAnnotation* a)
{
    if (!a)
        return HandleSet::none;
    switch (a->annotationType()) {
    case AnnotationType::ink:
    case AnnotationType::image:
    case AnnotationType::stamp:
    case AnnotationType::signature:
    case AnnotationType::sticker: return HandleSet::cornersLocked;
    case AnnotationType::shape: return isLineOrArrow(a) ? HandleSet::endpoints : HandleSet::box8;
    case AnnotationType::freeText:
    case AnnotationType::link:
    case AnnotationType::redact:
    case AnnotationType::chart: return HandleSet::box8;
    case AnnotationType::stickyNote:
    case AnnotationType::textMarkup:
    case AnnotationType::audio:
    case AnnotationType::fileAttach: return HandleSet::none;
    case AnnotationType::polyShape: return HandleSet::vertices;
    case AnnotationType::measure:
        return a->as<MeasureAnnotation>()->kind == MeasureKind::distance ? HandleSet::endpoints : HandleSet::vertices;
    }
    return HandleSet::none;
}

bool isRotatable(const AnyAnnotation* a)
{
    if (!a)
        return false;
    switch (a->annotationType()) {
    case AnnotationType::ink:
    case AnnotationType::freeText:
    case AnnotationType::image:
    case AnnotationType::stamp:
    case AnnotationType::signature:
    case AnnotationType::sticker:
    case AnnotationType::polyShape:
    case AnnotationType::chart: return true;
    // The direction of a line or arrow follows from its two end points, so it has no separate
    // rotation.
    case AnnotationType::shape: return !isLineOrArrow(a);
    case AnnotationType::measure: {
        const MeasureKind k = a->as<MeasureAnnotation>()->kind;
        return k == MeasureKind::perimeter || k == MeasureKind::area;
    }
    default: return false;
    }
}

// A poly shape is rotatable too but answers false here; this holds for perimeter and area
// measurements.
bool rotatesByVertices(const AnyAnnotation* a)
{
    return a && a->is<MeasureAnnotation>() && isRotatable(a);
}

// Charts need their own test: they offer all eight handles, so the handle set alone would not
// reveal the locked ratio.
bool locksAspectRatio(const AnyAnnotation* a)
{
    return handleSet(a) == HandleSet::cornersLocked || (a && a->is<ChartAnnotation>());
}

bool hasVertexHandles(const AnyAnnotation* a)
{
    if (!a)
        return false;
    if (a->is<PolyShapeAnnotation>())
        return true;
    if (const auto* m = a->as<MeasureAnnotation>())
        return m->kind == MeasureKind::perimeter || m->kind == MeasureKind::area;
    return false;
}

bool isClosedPath(const AnyAnnotation* a)
{
    if (!a)
        return false;
    if (const auto* p = a->as<PolyShapeAnnotation>())
        return p->isClosed;
    // An area counts as closed whatever its isClosed flag says.
    if (const auto* m = a->as<MeasureAnnotation>())
        return m->kind == MeasureKind::area || m->isClosed;
    return false;
}

MeasureKind measureKind(const AnyAnnotation* a)
{
    if (a)
        if (const auto* m = a->as<MeasureAnnotation>())
            return m->kind;
    return MeasureKind::distance;
}

qint64 minimumVertexCount(const AnyAnnotation* a)
{
    // No vertex count can exceed this value, so the comparison in canDeleteVertex fails without a
    // special case.
    constexpr qint64 never = std::numeric_limits<qint64>::max();
    if (!a)
        return never;
    if (const auto* p = a->as<PolyShapeAnnotation>())
        return p->isClosed ? 3 : 2;
    if (const auto* m = a->as<MeasureAnnotation>()) {
        switch (m->kind) {
        case MeasureKind::area: return 3;
        case MeasureKind::perimeter: return 2;
        default: return never;
        }
    }
    return never;
}

bool isLineOrArrow(const AnyAnnotation* a)
{
    if (!a)
        return false;
    const auto* s = a->as<ShapeAnnotation>();
    return s && (s->shapeType == ShapeType::line || s->shapeType == ShapeType::arrow);
}

} // namespace SelectionPolicy

bool canDeleteVertex(const AnyAnnotation* a)
{
    if (!a)
        return false;
    qint64 count = 0;
    if (const auto* p = a->as<PolyShapeAnnotation>())
        count = qint64(p->vertices.size());
    else if (const auto* m = a->as<MeasureAnnotation>())
        count = qint64(m->vertices.size());
    else
        return false;
    // The count must be above the minimum before the removal: a closed polygon with 4 vertices may
    // lose one, a triangle may not.
    return count > SelectionPolicy::minimumVertexCount(a);
}

} // namespace davu
