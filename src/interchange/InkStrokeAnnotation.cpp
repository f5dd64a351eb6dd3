/*
 * Draws freehand strokes in one of two ways and makes the result the appearance of an Ink
 * annotation. Without per-point widths a stroke is a smooth curve drawn with a round pen; with
 * them it is an outline filled in the stroke colour.
 */
#include "interchange/InkStrokeAnnotation.h"

#include "interchange/NativeAnnotationFamily.h"
#include "model/StrokeOutline.h"
#include "render/AnnotationPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace davu {

void InkStrokeAnnotation::draw(QPainter& painter) const
{
    painter.save();
    if (!pointWidths) {
        QPen pen(strokeColor, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        for (const std::vector<QPointF>& p : strokes) {
            const size_t n = p.size();
            // A stroke of one point has no segment to draw and leaves no mark in this branch.
            if (n < 2)
                continue;
            // The canvas's own curve, so the saved stroke matches the screen.
            QPainterPath path;
            addSmoothPath(path, p);
            painter.strokePath(path, pen);
        }
    } else {
        // Strokes and width lists pair up by index. A stroke with no list, or with a list of
        // another length, is skipped; it does not fall back to strokeWidth.
        for (size_t i = 0; i < strokes.size() && i < pointWidths->size(); ++i) {
            const std::vector<double>& widths = (*pointWidths)[i];
            if (widths.size() != strokes[i].size())
                continue;
            QPainterPath outline = variableWidthStrokePath(strokes[i], widths);
            outline.setFillRule(Qt::WindingFill);
            painter.fillPath(outline, strokeColor);
        }
    }
    painter.restore();
}

PdfAnnotation InkStrokeAnnotation::annotation(const QRectF& bounds) const
{
    const InkStrokeAnnotation self = *this;
    return createDrawnAnnotation(QStringLiteral("Ink"), bounds, [self](QPainter& p) { self.draw(p); });
}

} // namespace davu
