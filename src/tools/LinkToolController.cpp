/*
 * Passes a rectangle and the page index to the link editor callback, if set.
 */
#include "tools/LinkToolController.h"

#include "tools/ToolContext.h"

namespace davu {

void LinkToolController::act(const QRectF& rect)
{
    if (context().requestLinkEditor)
        context().requestLinkEditor(rect, pageIndex);
}

} // namespace davu
