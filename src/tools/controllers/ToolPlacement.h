#pragma once

#include <QPointF>
#include <QRectF>
#include <QUuid>
#include <optional>

namespace davu {

class AnnotationCanvasView;

// Small geometry shared by the creation tools.
//
// One clamping rule for every creation tool: each page point a tool stores in
// a new annotation, or hands on to create one, lies in the gesture page's box,
// the press point included. A press in the gap between two pages therefore
// starts on the nearest page's edge instead of off the page.
namespace ToolPlacement {

// x into [left, right], then y into [top, bottom] of the box (page space).
QPointF clampToBox(const QPointF& p, const QRectF& box);
// The rectangle spanned by two corners, in any order.
QRectF rectBetween(const QPointF& a, const QPointF& b);
double distance(const QPointF& a, const QPointF& b);
// Mirrors the editable annotation into the canvas and asks for a redraw.
void setVertexEditActive(AnnotationCanvasView* canvas, const std::optional<QUuid>& id);

} // namespace ToolPlacement
} // namespace davu
