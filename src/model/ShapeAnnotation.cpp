/*
 * Lets the two ends of a line or arrow be edited on the page, and stores the shape's own members.
 * The ends are kept unrotated, so moveEndpoint turns both onto the page, replaces one, and turns
 * them back with refitted bounds.
 */
#include "model/ShapeAnnotation.h"

#include "model/PointGeometry.h"

namespace davu {

std::vector<QPointF> ShapeAnnotation::editableVertices() const
{
    if (!isLineLike())
        return {};
    const QPointF c = bounds.center();
    return rotatePoints({startPoint, endPoint}, rotation, c.x(), c.y());
}

void ShapeAnnotation::moveEndpoint(int index, const QPointF& point)
{
    // Other shapes and other indexes are ignored. The isLineLike test also guarantees that
    // editableVertices returns two points, so the indexing below stays in range.
    if (!isLineLike() || (index != 0 && index != 1))
        return;
    std::vector<QPointF> page = editableVertices();
    page[size_t(index)] = point;
    // Both ends are stored again, not just the moved one: the box centre shifts, so the fixed end
    // needs a new unrotated value to keep its page place. The order is kept, start first.
    const std::vector<QPointF> pair = rotatePointsAboutCenter(page, rotation);
    startPoint = pair[0];
    endPoint = pair[1];
    // Must enclose the new pair, as its centre is the pivot for the next turn onto the page.
    bounds = pointBox(pair, lineWidth);
}

void ShapeAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["shapeType"] = enumValue(shapeType);
    o["lineWidth"] = number(lineWidth);
    if (fillColor)
        o["fillColor"] = text(*fillColor);
    o["startPoint"] = point(startPoint);
    o["endPoint"] = point(endPoint);
    o["borderStyle"] = enumValue(borderStyle);
    o["hatchPattern"] = enumValue(hatchPattern);
    o["arrowEndStyle"] = enumValue(arrowEndStyle);
}

ShapeAnnotation ShapeAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    ShapeAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.shapeType = in.req("shapeType", toEnum<ShapeType>);
    a.lineWidth = in.req("lineWidth", toDouble);
    a.fillColor = in.opt("fillColor", toText);
    a.startPoint = in.req("startPoint", toPoint);
    a.endPoint = in.req("endPoint", toPoint);
    a.borderStyle = in.orDefault("borderStyle", toEnum<BorderStyle>, BorderStyle::solid);
    a.hatchPattern = in.orDefault("hatchPattern", toEnum<HatchPattern>, HatchPattern::none);
    a.arrowEndStyle = in.orDefault("arrowEndStyle", toEnum<ArrowEndStyle>, ArrowEndStyle::singleEnd);
    return a;
}

} // namespace davu
