/*
 * Draws an ellipse within its content bounds, turned about their centre, and writes it as a Circle
 * annotation with the bounds of the turned shape.
 */
#include "interchange/EllipseVectorAnnotation.h"

#include <QPainter>
#include <QPainterPath>

namespace davu {

EllipseVectorAnnotation::EllipseVectorAnnotation(const ShapeAnnotation& model)
    : stroke(ShapeStroke::from(model, NativeColors::systemBlue)),
      bounds(rotatedBoundingRect(stroke.contentBounds, stroke.rotationDegrees))
{
}

void EllipseVectorAnnotation::draw(QPainter& painter) const
{
    // A stroke lies half on each side of its path, so this inset keeps it within the bounds: 100
    // by 50 with a width of 4 leaves an ellipse of 96 by 46.
    const double inset = stroke.strokeWidth / 2;
    const QRectF r = stroke.contentBounds.adjusted(inset, inset, -inset, -inset);
    if (r.width() <= 0.5 || r.height() <= 0.5)
        return;
    QPainterPath path;
    path.addEllipse(r);
    painter.save();
    turnAbout(painter, stroke.contentBounds, stroke.rotationDegrees);
    if (stroke.fillColor)
        painter.fillPath(path, *stroke.fillColor);
    painter.strokePath(path, strokePen(stroke.strokeColor, stroke.strokeWidth, stroke.dashPattern));
    painter.restore();
}

PdfAnnotation EllipseVectorAnnotation::annotation() const
{
    // The closure holds its own copy, so it does not depend on this object staying alive.
    const EllipseVectorAnnotation self = *this;
    PdfAnnotation a = createDrawnAnnotation(QStringLiteral("Circle"), bounds, [self](QPainter& p) { self.draw(p); });
    stroke.applyEntries(a);
    return a;
}

} // namespace davu
