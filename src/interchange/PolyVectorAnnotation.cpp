/*
 * Turns a polygon or polyline model into a PDF annotation that paints itself. The constructor
 * settles colours, dashes and a padded rectangle; annotation() passes draw() on as a callback and
 * writes its entries from the same fields.
 */
#include "interchange/PolyVectorAnnotation.h"

#include "interchange/NativeAnnotationFamily.h"

#include <QPainter>
#include <QPainterPath>

namespace davu {

PolyVectorAnnotation::PolyVectorAnnotation(const PolyShapeAnnotation& model)
    : vertices(model.vertices), isClosed(model.isClosed),
      strokeColor(withOpacity(mainColor(model.color, NativeColors::black), model.opacity)),
      strokeWidth(model.lineWidth), dashPattern(davu::dashPattern(model.borderStyle))
{
    // An open polyline never has a fill.
    if (isClosed)
        fillColor = optionalColor(model.fillColor, model.opacity);
    // Half the stroke's width falls outside the path, so the rectangle is padded by the full
    // width, and by at least 1. A width of 4 grows 100 by 50 to 108 by 58.
    const double grow = model.lineWidth <= 1 ? 1 : model.lineWidth;
    bounds = model.bounds.adjusted(-grow, -grow, grow, grow);
}

void PolyVectorAnnotation::draw(QPainter& painter) const
{
    if (vertices.size() < 2)
        return;
    QPainterPath path;
    // With Qt's default odd-even rule, a shape that overlaps itself could show holes.
    path.setFillRule(Qt::WindingFill);
    path.moveTo(vertices[0]);
    for (size_t i = 1; i < vertices.size(); ++i)
        path.lineTo(vertices[i]);
    if (isClosed)
        path.closeSubpath();
    painter.save();
    if (fillColor)
        painter.fillPath(path, *fillColor);
    QPen pen = strokePen(strokeColor, strokeWidth, dashPattern);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
    painter.restore();
}

PdfAnnotation PolyVectorAnnotation::annotation() const
{
    // The callback owns this copy, so it does not depend on the object's lifetime.
    const PolyVectorAnnotation self = *this;
    PdfAnnotation a = createDrawnAnnotation(isClosed ? QStringLiteral("Polygon") : QStringLiteral("PolyLine"), bounds,
                                            [self](QPainter& p) { self.draw(p); });
    a.setColor(strokeColor);
    if (fillColor)
        a.setInteriorColor(*fillColor);
    applyBorder(a, strokeWidth, dashPattern);
    // Flat x, y pairs: (1,2) and (3,4) become 1 2 3 4.
    QVariantList numbers;
    for (const QPointF& v : vertices)
        numbers << v.x() << v.y();
    a.setValue(QStringLiteral("/Vertices"), numbers);
    return a;
}

} // namespace davu
