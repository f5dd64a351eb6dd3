/*
 * Draws what a tool in progress is about to create (ink, shapes, text markup, polygons,
 * measurements, the marquee) and the vertex dots of an annotation being edited. Each method reads
 * the canvas's optional preview fields and returns early while they are incomplete. Points are
 * kept in page coordinates and mapped through painterForPage at every repaint, so a preview
 * follows zoom and scrolling; the marquee is drawn as stored. Line widths are multiplied by the
 * mapping's scale, while dots and dashes keep a fixed size.
 */
#include "tools/canvas/AnnotationCanvasView.h"

#include "model/AnnotationStore.h"
#include "model/ModelHelpers.h"
#include "render/InkGeometry.h"
#include "render/MeasureMath.h"
#include "tools/state/EditorToolState.h"

#include <QPainter>
#include <cmath>

namespace davu {

namespace {

// Green marks a first dot that can close the shape, blue is the marquee and the fallback for
// vertex dots, red the fallback for measurement dots.
const QColor systemGreen(52, 199, 89);
const QColor systemBlue(0, 122, 255);
const QColor systemRed(255, 59, 48);

// Qt counts dash lengths in pen widths, so lengths are divided by the width to keep them constant:
// {5, 5} on a pen 2 wide becomes {2.5, 2.5}. The pen's width must be set before this call. A width
// of zero counts as 1, which avoids dividing by zero.
void setDashPoints(QPen& pen, const QVector<qreal>& lengths)
{
    const double unit = pen.widthF() > 0 ? pen.widthF() : 1;
    QVector<qreal> pattern;
    for (qreal l : lengths)
        pattern.append(l / unit);
    pen.setDashPattern(pattern);
    pen.setDashOffset(0);
}

} // namespace

void AnnotationCanvasView::drawStrokePreview(QPainter& painter) const
{
    if (currentStrokePoints.size() < 2 || !currentStrokePage)
        return;
    const AnnotationPainter mapping = painterForPage(*currentStrokePage);
    std::vector<QPointF> points;
    points.reserve(currentStrokePoints.size());
    for (const QPointF& p : currentStrokePoints)
        points.push_back(mapping.map(p));
    painter.save();
    // Per-point widths are used only when there is exactly one for each point; otherwise the
    // stroke falls back to the uniform width.
    if (currentStrokeWidths && currentStrokeWidths->size() == points.size()) {
        std::vector<double> widths;
        for (double w : *currentStrokeWidths)
            widths.push_back(w * mapping.scale());
        QPainterPath path = variableWidthStrokePath(points, widths);
        // The path is the stroke's outline, filled as an area. With the odd-even rule, places
        // where the stroke crosses itself would become holes.
        path.setFillRule(Qt::WindingFill);
        painter.fillPath(path, currentStrokeColor);
    } else {
        QPainterPath path;
        addSmoothPath(path, points);
        painter.strokePath(path, QPen(currentStrokeColor, currentStrokeWidth * mapping.scale(), Qt::SolidLine,
                                      Qt::RoundCap, Qt::RoundJoin));
    }
    painter.restore();
}

void AnnotationCanvasView::drawShapePreview(QPainter& painter) const
{
    if (!shapePreviewStart || !shapePreviewEnd || !shapePreviewType || !shapePreviewPage)
        return;
    const AnnotationPainter mapping = painterForPage(*shapePreviewPage);
    const QPointF s = mapping.map(*shapePreviewStart), e = mapping.map(*shapePreviewEnd);
    // Makes width and height positive whichever way the drag went: from (50, 80) to (20, 100)
    // gives x 20, y 80, width 30, height 20. Mapping comes first because it may flip an axis.
    const QRectF r(std::min(s.x(), e.x()), std::min(s.y(), e.y()), std::abs(e.x() - s.x()), std::abs(e.y() - s.y()));
    painter.save();
    QPen pen(shapePreviewColor, shapePreviewLineWidth * mapping.scale(), Qt::SolidLine, Qt::FlatCap);
    setDashPoints(pen, {5, 5});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (*shapePreviewType) {
    case ShapeType::rectangle:
        painter.drawRect(r);
        break;
    case ShapeType::circle:
        painter.drawEllipse(r);
        break;
    // Uses the mapped points instead of the rect, which no longer knows the direction of the line.
    // An arrow is previewed without its head.
    case ShapeType::line:
    case ShapeType::arrow:
        painter.drawLine(s, e);
        break;
    case ShapeType::cloud:
        mapping.drawCloudShape(painter, false, r, 2 * mapping.scale());
        break;
    case ShapeType::callout:
        mapping.drawCalloutShape(painter, false, r);
        break;
    }
    painter.restore();
}

void AnnotationCanvasView::drawTextMarkupPreview(QPainter& painter) const
{
    if (!textMarkupPreviewQuads || textMarkupPreviewQuads->empty() || !textMarkupPreviewType ||
        !textMarkupPreviewPage)
        return;
    const AnnotationPainter mapping = painterForPage(*textMarkupPreviewPage);
    painter.save();
    // The clamp keeps the opacity in the range that QPainter accepts; the restore below keeps it
    // from later drawing.
    painter.setOpacity(std::clamp(textMarkupPreviewOpacity, 0.0, 1.0));
    for (const QRectF& quad : *textMarkupPreviewQuads)
        mapping.drawMarkupQuad(painter, *textMarkupPreviewType, quad, textMarkupPreviewColor);
    painter.restore();
}

// Uses only fillPath and strokePath, which leave the painter's pen and brush alone, so it needs no
// save of its own.
void AnnotationCanvasView::drawPlacementDots(QPainter& painter, const std::vector<QPointF>& points,
                                             const QColor& colour, bool closable) const
{
    for (size_t i = 0; i < points.size(); ++i) {
        const bool green = i == 0 && closable;
        // The closing dot grows from a radius of 6 to 9.6, so it differs by size as well as by
        // colour.
        const double r = green ? 6 * 1.6 : 6;
        QPainterPath disc;
        disc.addEllipse(points[i], r, r);
        painter.fillPath(disc, green ? systemGreen : colour);
        painter.strokePath(disc, QPen(Qt::white, 2.1));
    }
}

void AnnotationCanvasView::drawPolyPreview(QPainter& painter) const
{
    if (!polyPreviewVertices || polyPreviewVertices->empty() || !polyPreviewPage)
        return;
    const AnnotationPainter mapping = painterForPage(*polyPreviewPage);
    std::vector<QPointF> V;
    for (const QPointF& p : *polyPreviewVertices)
        V.push_back(mapping.map(p));
    // V holds the placed vertices and P adds the candidate, if there is one. The dashed outline
    // runs through P, but dots are drawn for V only.
    std::vector<QPointF> P = V;
    if (polyPreviewCandidate)
        P.push_back(mapping.map(*polyPreviewCandidate));
    painter.save();
    // A single point has no line to show, and only its dot is drawn.
    if (P.size() >= 2) {
        QPen pen(polyPreviewColor, polyPreviewLineWidth * mapping.scale(), Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        setDashPoints(pen, {6, 4});
        QPainterPath path;
        path.moveTo(P[0]);
        for (size_t i = 1; i < P.size(); ++i)
            path.lineTo(P[i]);
        // The candidate counts here but not for the green dot: two placed vertices and a candidate
        // already show a closed triangle, while the first dot turns green only with three placed.
        if (polyPreviewClosed && P.size() > 2)
            path.lineTo(P[0]);
        painter.strokePath(path, pen);
    }
    drawPlacementDots(painter, V, polyPreviewColor, polyPreviewClosed && V.size() > 2);
    painter.restore();
}

void AnnotationCanvasView::drawMarquee(QPainter& painter) const
{
    if (!marqueeRect)
        return;
    painter.save();
    QColor fill = systemBlue;
    fill.setAlphaF(0.12);
    painter.fillRect(*marqueeRect, fill);
    QPen pen(systemBlue, 1.5, Qt::SolidLine, Qt::FlatCap);
    // With a pen 1.5 wide the pattern becomes about 3.33 on and 2 off, which is 5 and 3 units on
    // screen.
    setDashPoints(pen, {5, 3});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(*marqueeRect);
    painter.restore();
}

void AnnotationCanvasView::drawVertexDots(QPainter& painter, const std::vector<QPointF>& points, const QColor& color)
{
    painter.save();
    for (const QPointF& p : points) {
        const QRectF r(p.x() - 8, p.y() - 8, 16, 16);
        QPainterPath disc;
        disc.addEllipse(r);
        painter.fillPath(disc, Qt::white);
        QPainterPath ring;
        // An inset of half the pen width keeps the ring within the 16 unit disc.
        ring.addEllipse(r.adjusted(1.25, 1.25, -1.25, -1.25));
        painter.strokePath(ring, QPen(color, 2.5));
    }
    painter.restore();
}

void AnnotationCanvasView::drawVertexEditHandles(QPainter& painter) const
{
    const auto store = m_store.lock();
    const auto view = m_pdfView.lock();
    if (!vertexEditActiveID || !store || !view)
        return;
    // The annotation is looked up by id at every repaint, so dots vanish once it is gone, locked
    // or without an existing page, even if the id is still set.
    const auto a = store->annotationWithID(*vertexEditActiveID);
    if (!a || a->isLocked() || !view->hasPage(a->pageIndex()) || !a->isVertexEditable())
        return;
    const std::vector<QPointF> vertices = a->editableVertices();
    if (vertices.empty())
        return;
    const AnnotationPainter mapping = painterForPage(int(a->pageIndex()));
    std::vector<QPointF> mapped;
    for (const QPointF& p : vertices)
        mapped.push_back(mapping.map(p));
    drawVertexDots(painter, mapped, colorFromHex(a->color()).value_or(systemBlue));
}

void AnnotationCanvasView::drawActiveMeasureHandles(QPainter& painter) const
{
    const auto store = m_store.lock();
    const auto view = m_pdfView.lock();
    if (!measureActiveID || !store || !view)
        return;
    const auto a = store->annotationWithID(*measureActiveID);
    if (!a || a->isLocked() || !view->hasPage(a->pageIndex()))
        return;
    // Null for any other kind of annotation, in which case no dots are drawn.
    const auto* m = a->as<MeasureAnnotation>();
    if (!m)
        return;
    const AnnotationPainter mapping = painterForPage(int(a->pageIndex()));
    std::vector<QPointF> mapped;
    for (const QPointF& p : m->vertices)
        mapped.push_back(mapping.map(p));
    drawVertexDots(painter, mapped, colorFromHex(m->color).value_or(systemBlue));
}

void AnnotationCanvasView::drawMeasurePreview(QPainter& painter) const
{
    if (!measurePreviewPage)
        return;
    const AnnotationPainter mapping = painterForPage(*measurePreviewPage);
    // The measurement itself needs two vertices, but the dots further down do not depend on this
    // test, so the first placed point is already visible.
    if (measurePreview && measurePreview->vertices.size() >= 2 && (pdfView() || offscreen)) {
        painter.save();
        painter.setOpacity(std::clamp(measurePreview->opacity, 0.0, 1.0));
        // Combined with the painter's current transform, so the measurement can be drawn in page
        // coordinates. The restore must come before the dots, which are already mapped and would
        // otherwise be mapped twice.
        painter.setTransform(mapping.pageToCanvas(), true);
        MeasureMath::drawMeasurement(*measurePreview, painter, mapping.pageRotation(), true);
        painter.restore();
    }
    std::vector<QPointF> dots;
    for (const QPointF& p : measurePreviewDots)
        dots.push_back(mapping.map(p));
    if (dots.empty())
        return;
    // The preview's own colour comes first, then the current tool's default, then red. A colour
    // that cannot be parsed counts as missing and passes on to the next choice.
    QColor colour = systemRed;
    if (measurePreview && colorFromHex(measurePreview->color))
        colour = *colorFromHex(measurePreview->color);
    else if (const auto toolState = m_toolState.lock(); toolState && colorFromHex(toolState->currentToolDefaults().color))
        colour = *colorFromHex(toolState->currentToolDefaults().color);
    painter.save();
    drawPlacementDots(painter, dots, colour, measurePreviewClosable);
    painter.restore();
}

} // namespace davu
