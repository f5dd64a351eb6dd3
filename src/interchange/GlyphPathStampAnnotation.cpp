/*
 * Fills text outlines in one colour, turned about the centre of their box, and makes that drawing
 * the appearance of a Stamp annotation.
 */
#include "interchange/GlyphPathStampAnnotation.h"

#include "interchange/NativeAnnotationFamily.h"

#include <QPainter>

namespace davu {

void GlyphPathStampAnnotation::draw(QPainter& painter) const
{
    painter.save();
    turnAbout(painter, contentRect, rotationDegrees);
    QPainterPath path = glyphPath;
    // Winding fill keeps overlapping outlines of the same direction solid; odd-even filling would
    // punch holes where they overlap.
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, fillColor);
    painter.restore();
}

PdfAnnotation GlyphPathStampAnnotation::annotation(const QRectF& bounds) const
{
    const GlyphPathStampAnnotation self = *this;
    return createDrawnAnnotation(QStringLiteral("Stamp"), bounds, [self](QPainter& p) { self.draw(p); });
}

} // namespace davu
