#include "platform/ui/PageRenderPlanner.h"

#include <algorithm>
#include <cmath>

namespace davu {

namespace {
// Pages up to this many device pixels render whole; larger ones (deep zoom)
// render only around what is on screen.
constexpr qint64 kWholePagePixels = 4LL * 1024 * 1024;
// Regions snap to this grid so small scrolls ask for the same region again.
constexpr int kGrid = 256;
// The stand-in rendered for a large page before its sharp pieces arrive.
constexpr qint64 kPlaceholderPixels = 512LL * 512;

QRect snapOut(const QRectF& r)
{
    const int x0 = static_cast<int>(std::floor(r.left() / kGrid)) * kGrid;
    const int y0 = static_cast<int>(std::floor(r.top() / kGrid)) * kGrid;
    const int x1 = static_cast<int>(std::ceil(r.right() / kGrid)) * kGrid;
    const int y1 = static_cast<int>(std::ceil(r.bottom() / kGrid)) * kGrid;
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

QRect pixelBounds(QSizeF displayed, double scale)
{
    return QRect(0, 0, std::max(1, static_cast<int>(std::ceil(displayed.width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(displayed.height() * scale))));
}


// What `page` still lacks of `area` (document space; empty: the whole page
// when it renders whole) goes to `out`, after a cheap stand-in for a large
// page with nothing drawn yet when `placeholders` is given.
void planPage(const PageRenderPlanner::View& v, int page, const QRectF& area, std::vector<PageRenderRequest>& out,
              std::vector<PageRenderRequest>* placeholders)
{
    if (!v.states.wanted(page))
        return;
    const int retry = v.states.stops(page);
    const double ds = v.deviceScale;
    const double dpr = v.devicePixelRatio;
    const QRectF pageRect = v.layout.pageRect(page);
    const QSizeF displayed = v.geometry[page].displayedSize();
    const QRect bounds = pixelBounds(displayed, ds);
    const bool whole = qint64(bounds.width()) * bounds.height() <= kWholePagePixels;
    const QRectF shown = area.intersected(pageRect).translated(-pageRect.topLeft());
    if (shown.isEmpty() && !whole)
        return;
    const QRect needed = whole ? bounds : QRectF(shown.topLeft() * dpr, shown.size() * dpr).toAlignedRect() & bounds;
    if (v.cache.missing(page, ds, needed).isEmpty())
        return;
    if (!whole && placeholders && !v.cache.hasAny(page)) {
        const double pageArea = displayed.width() * displayed.height();
        const double low = std::sqrt(kPlaceholderPixels / std::max(pageArea, 1.0));
        placeholders->push_back({page, low, pixelBounds(displayed, low), retry});
    }
    // Half a screen of margin around deep-zoom pieces, snapped to the grid.
    const double marginX = v.viewportSize.width() * dpr / 2;
    const double marginY = v.viewportSize.height() * dpr / 2;
    const QRectF margin = QRectF(needed).adjusted(-marginX, -marginY, marginX, marginY);
    out.push_back({page, ds, whole ? bounds : snapOut(margin) & bounds, retry});
}
} // namespace

std::vector<PageRenderRequest> PageRenderPlanner::plan(const View& v)
{
    std::vector<PageRenderRequest> wanted;
    std::vector<PageRenderRequest> placeholders;
    std::vector<PageRenderRequest> ahead;
    const QRectF visible = v.visible;

    std::vector<int> pages = v.layout.pagesIn(visible);
    // The current page first, then the rest in order.
    if (v.currentPage) {
        auto it = std::find(pages.begin(), pages.end(), *v.currentPage);
        if (it != pages.end())
            std::rotate(pages.begin(), it, it + 1);
    }
    for (int page : pages)
        planPage(v, page, visible, wanted, &placeholders);

    // One screen ahead and behind along the scroll direction, whole pages only.
    for (int page : v.layout.pagesIn(around(visible, v.vertical))) {
        if (std::find(pages.begin(), pages.end(), page) == pages.end())
            planPage(v, page, QRectF(), ahead, nullptr);
    }

    // Cheap stand-ins come first so every visible page shows something soon.
    placeholders.insert(placeholders.end(), wanted.begin(), wanted.end());
    placeholders.insert(placeholders.end(), ahead.begin(), ahead.end());
    return placeholders;
}

QRectF PageRenderPlanner::around(const QRectF& visible, bool vertical)
{
    return vertical ? visible.adjusted(0, -visible.height(), 0, visible.height())
                    : visible.adjusted(-visible.width(), 0, visible.width(), 0);
}

} // namespace davu
