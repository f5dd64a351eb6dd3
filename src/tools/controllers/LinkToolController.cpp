/*
 * Forwards the rectangle and pageIndex to the requestLinkEditor callback, or does nothing without
 * one.
 */
#include "tools/controllers/LinkToolController.h"

#include "tools/controllers/ToolContext.h"

namespace davu {

void LinkToolController::act(const QRectF& rect)
{
    if (context().requestLinkEditor)
        context().requestLinkEditor(rect, pageIndex);
}

} // namespace davu
