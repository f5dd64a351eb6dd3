/*
 * Stateless point and rectangle arithmetic, plus one setter that stores the vertex-edit id on the
 * canvas before requesting a repaint.
 */
#include "tools/controllers/ToolPlacement.h"

#include "tools/canvas/AnnotationCanvasView.h"

#include <algorithm>
#include <cmath>

namespace davu::ToolPlacement {

QPointF clampToBox(const QPointF& p, const QRectF& box)
{
    // A box with negative width or height would have left beyond right, and the clamp would then
    // return one edge for every x.
    const QRectF b = box.normalized();
    return {std::min(std::max(p.x(), b.left()), b.right()), std::min(std::max(p.y(), b.top()), b.bottom())};
}

QRectF rectBetween(const QPointF& a, const QPointF& b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QSizeF(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

void setVertexEditActive(AnnotationCanvasView* canvas, const std::optional<QUuid>& id)
{
    if (!canvas)
        return;
    canvas->vertexEditActiveID = id;
    canvas->setNeedsDisplay();
}

} // namespace davu::ToolPlacement
