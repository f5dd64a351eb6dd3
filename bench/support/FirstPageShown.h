#pragma once
#include "platform/ui/PageRenderCache.h"
#include "platform/ui/PageView.h"

namespace davu::bench {

// Whether page 1 has been painted at the view's current scale.
inline bool firstPageShown(PageView& view)
{
    for (const PageTile* tile : view.renderCache().tiles(0)) {
        if (tile->scale == view.scaleFactor() * view.viewport()->devicePixelRatioF())
            return true;
    }
    return false;
}

} // namespace davu::bench
