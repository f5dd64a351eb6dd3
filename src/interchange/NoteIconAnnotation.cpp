/*
 * Fills the note glyph as a vector path and wraps that painting in a PDF annotation, with
 * annotation() passing draw() on as a callback.
 */
#include "interchange/NoteIconAnnotation.h"

#include "interchange/NativeAnnotationFamily.h"
#include "model/NoteIconGlyphs.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace davu {

void NoteIconAnnotation::draw(QPainter& painter, const QRectF& r) const
{
    const double s = std::min(r.width(), r.height());
    // The 24-unit design box (y down) onto the centred square, upright on the page.
    QTransform t;
    // Points are scaled first, then moved. Bounds 0,0 48 × 24 give s = 24 and an origin of (12,
    // 24), so design point (0, 0) lands at (12, 24) and (24, 24) at (36, 0).
    t.translate(r.center().x() - s / 2, r.center().y() - s / 2 + s);
    t.scale(s / 24, -s / 24);
    QPainterPath glyph = t.map(noteIconPath(icon));
    if (glyph.isEmpty())
        return;
    glyph.setFillRule(Qt::WindingFill);
    painter.save();
    painter.fillPath(glyph, iconColor);
    painter.restore();
}

PdfAnnotation NoteIconAnnotation::annotation(const QRectF& bounds) const
{
    // The callback holds copies, so it does not depend on how long this object lives.
    const NoteIconAnnotation self = *this;
    return createDrawnAnnotation(QStringLiteral("Text"), bounds, [self, bounds](QPainter& p) { self.draw(p, bounds); });
}

} // namespace davu
