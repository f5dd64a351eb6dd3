#pragma once
// Which renders a page view wants, most urgent first: cheap stand-ins for
// large pages not drawn yet, then what is on screen (the current page
// first), then one screen ahead and behind along the scroll direction.
// Pages up to a few million device pixels render whole; larger ones (deep
// zoom) render only around what is on screen.
#include "platform/ui/PageDrawStates.h"
#include "platform/ui/PageLayout.h"
#include "platform/ui/PageRenderCache.h"
#include "platform/ui/PageRenderer.h"

#include <QRectF>
#include <QSize>
#include <optional>
#include <vector>

namespace davu {

class PageRenderPlanner {
public:
    // What the view shows now.
    struct View {
        const PageLayout& layout;
        const std::vector<PageGeometry>& geometry;
        const PageRenderCache& cache;
        const PageDrawStates& states;      // pages not to ask for, and their stops
        QRectF visible;                    // document space
        QSize viewportSize;
        double deviceScale = 1;
        double devicePixelRatio = 1;
        std::optional<int> currentPage;
        bool vertical = true;
    };

    static std::vector<PageRenderRequest> plan(const View& view);
    // Where pages are drawn ahead of need: `visible` (document space) and a
    // screen before and after it along the scroll direction.
    static QRectF around(const QRectF& visible, bool vertical);
};

} // namespace davu
