/*
 * Edits the vertices of a measurement and converts the figure to and from JSON. The edits refresh
 * bounds after moving or adding points, because the frame is derived from the vertices through
 * MeasureMath. Reading does not refresh it: the bounds stay as the base brings them.
 */
#include "model/MeasureAnnotation.h"

#include "model/MeasureGeometry.h"
#include "model/PointGeometry.h"

#include <limits>

namespace davu {

QRectF MeasureAnnotation::computedBounds() const { return MeasureMath::computedBounds(*this); }

qint64 MeasureAnnotation::minimumVertexCount() const
{
    switch (kind) {
    case MeasureKind::perimeter: return 2;
    case MeasureKind::area: return 3;
    // Distance and angle get the largest qint64, a minimum that no vertex list can exceed.
    default: return std::numeric_limits<qint64>::max();
    }
}

bool MeasureAnnotation::insertVertex(qint64 afterIndex, const QPointF& point)
{
    if (kind != MeasureKind::perimeter && kind != MeasureKind::area)
        return false;
    // The index must name an existing vertex, so an empty list is refused. With three vertices,
    // index 0 inserts between the first two and index 2 appends.
    if (afterIndex < 0 || afterIndex >= qint64(vertices.size()))
        return false;
    vertices.insert(vertices.begin() + afterIndex + 1, point);
    bounds = computedBounds();
    return true;
}

bool MeasureAnnotation::rotateQuarterTurn(bool clockwise)
{
    if (vertices.empty())
        return false;
    // The centre is taken once, before the points move, so they all turn about the same spot.
    const QPointF c = pointsCenter(vertices);
    for (QPointF& p : vertices) {
        const double dx = p.x() - c.x(), dy = p.y() - c.y();
        // With y up, clockwise maps (dx, dy) to (dy, -dx): around centre (10, 10), the point (14,
        // 10) goes to (10, 6).
        p = clockwise ? QPointF(c.x() + dy, c.y() - dx) : QPointF(c.x() - dy, c.y() + dx);
    }
    bounds = computedBounds();
    return true;
}

void MeasureAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["kind"] = enumValue(kind);
    o["vertices"] = points(vertices);
    o["isClosed"] = isClosed;
    o["scale"] = scale.toJson();
    o["lineWidth"] = number(lineWidth);
    if (fillColor)
        o["fillColor"] = text(*fillColor);
    o["borderStyle"] = enumValue(borderStyle);
    o["labelFontSize"] = number(labelFontSize);
}

MeasureAnnotation MeasureAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    MeasureAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.kind = in.req("kind", toEnum<MeasureKind>);
    a.vertices = in.req("vertices", toPoints);
    // The fallback depends on the kind, so kind has to be read before this line: areas default to
    // closed, the others to open.
    a.isClosed = in.orDefault("isClosed", toBool, a.kind == MeasureKind::area);
    a.scale = in.orDefault("scale", MeasureScale::fromJson, MeasureScale::defaultScale());
    a.lineWidth = in.orDefault("lineWidth", toDouble, 1.5);
    a.fillColor = in.opt("fillColor", toText);
    a.borderStyle = in.orDefault("borderStyle", toEnum<BorderStyle>, BorderStyle::solid);
    a.labelFontSize = in.orDefault("labelFontSize", toDouble, 12.0);
    return a;
}

} // namespace davu
