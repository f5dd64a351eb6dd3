#include "tools/controllers/FillStampToolController.h"

#include "model/AnnotationStore.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolPlacement.h"

#include <algorithm>

namespace davu {

void FillStampToolController::mouseDown(const ToolMouse& m)
{
    downPoint = m.viewPoint;
}

void FillStampToolController::mouseUp(const ToolMouse& m)
{
    const auto down = std::exchange(downPoint, std::nullopt);
    if (down && ToolPlacement::distance(*down, m.viewPoint) > clickTolerance)
        return;
    const double s = stampSize, h = s / 2;
    const QRectF box = m.page.box.normalized();
    // min(max(…)) in this order: on a page narrower than the stamp the centre
    // lands on maxX − h, as the stored rule reads.
    const double cx = std::min(std::max(m.pdfPoint.x(), box.left() + h), box.right() - h);
    const double cy = std::min(std::max(m.pdfPoint.y(), box.top() + h), box.bottom() - h);
    StampAnnotation stamp;
    static_cast<AnnotationBase&>(stamp) = AnnotationBase::fresh(m.pageIndex, QRectF(cx - h, cy - h, s, s));
    stamp.imageAssetName = imageAssetName;
    stamp.color = QStringLiteral("#000000");
    stamp.opacity = context().toolState().currentToolDefaults().opacity;
    context().store().addAnnotation(std::move(stamp));
}

} // namespace davu
