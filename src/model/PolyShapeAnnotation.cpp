/*
 * Edits polygons and polylines on the page while storing them unrotated. Each vertex edit turns
 * the stored vertices onto the page, changes the list there, and hands it to setFromPage, which
 * turns it back and refits bounds. This relies on bounds being centred on the vertices, since that
 * centre is the pivot.
 */
#include "model/PolyShapeAnnotation.h"

#include "model/PointGeometry.h"

namespace davu {

QRectF PolyShapeAnnotation::boundingRect(const std::vector<QPointF>& vertices, double lineWidth)
{
    return pointBox(vertices, lineWidth);
}

std::vector<QPointF> PolyShapeAnnotation::editableVertices() const
{
    const QPointF c = bounds.center();
    return rotatePoints(vertices, rotation, c.x(), c.y());
}

void PolyShapeAnnotation::setFromPage(const std::vector<QPointF>& page)
{
    vertices = rotatePointsAboutCenter(page, rotation);
    // Fitted after the vertices, from their new values: the centre of these bounds is the pivot
    // editableVertices uses next.
    bounds = boundingRect(vertices, lineWidth);
}

void PolyShapeAnnotation::moveVertex(qint64 index, const QPointF& point)
{
    if (index < 0 || index >= qint64(vertices.size()))
        return;
    auto page = editableVertices();
    // Changed in page space so that the other vertices stay put on the page. Their stored values
    // may still change, because the box centre shifts with the edit.
    page[size_t(index)] = point;
    setFromPage(page);
}

bool PolyShapeAnnotation::insertVertex(qint64 index, const QPointF& point)
{
    if (index < 0 || index >= qint64(vertices.size()))
        return false;
    auto page = editableVertices();
    // The new vertex follows the one at index: with three vertices, index 0 puts it second and
    // index 2 appends it.
    page.insert(page.begin() + index + 1, point);
    setFromPage(page);
    return true;
}

bool PolyShapeAnnotation::deleteVertex(qint64 index)
{
    const qint64 n = qint64(vertices.size());
    // A closed shape with three vertices, or an open one with two, refuses the deletion and stays
    // unchanged.
    if (index < 0 || index >= n || n <= minimumVertexCount())
        return false;
    auto page = editableVertices();
    page.erase(page.begin() + index);
    setFromPage(page);
    return true;
}

void PolyShapeAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["vertices"] = points(vertices);
    o["isClosed"] = isClosed;
    o["lineWidth"] = number(lineWidth);
    // The member is left out when there is no fill, and readOwn takes it as optional.
    if (fillColor)
        o["fillColor"] = text(*fillColor);
    o["borderStyle"] = enumValue(borderStyle);
}

PolyShapeAnnotation PolyShapeAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    PolyShapeAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.vertices = in.req("vertices", toPoints);
    a.isClosed = in.req("isClosed", toBool);
    a.lineWidth = in.req("lineWidth", toDouble);
    a.fillColor = in.opt("fillColor", toText);
    a.borderStyle = in.orDefault("borderStyle", toEnum<BorderStyle>, BorderStyle::solid);
    return a;
}

} // namespace davu
