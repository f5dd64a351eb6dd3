/*
 * Passes the rectangle and its page index to onErase when set.
 */
#include "tools/controllers/EraseTextToolController.h"

namespace davu {

void EraseTextToolController::act(const QRectF& rect)
{
    if (onErase)
        onErase(pageIndex, rect);
}

} // namespace davu
