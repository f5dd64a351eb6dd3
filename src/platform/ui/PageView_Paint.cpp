#include "platform/ui/PageView.h"

#include "platform/ui/PageRenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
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
} // namespace

double PageView::deviceScale() const
{
    return m_scale * viewport()->devicePixelRatioF();
}

bool PageView::renderingIdle() const
{
    return !m_renderer->busy();
}

void PageView::scheduleRenders()
{
    // Asked at once, not on the next turn: a render finishing meanwhile for a
    // scale or page just left must already count as unwanted.
    if (m_source)
        requestRenders();
}

void PageView::requestRenders()
{
    std::vector<PageRenderRequest> wanted;
    std::vector<PageRenderRequest> placeholders;
    std::vector<PageRenderRequest> ahead;
    const double ds = deviceScale();
    const double dpr = viewport()->devicePixelRatioF();
    const QRectF visible = visibleRect();

    auto plan = [&](int page, const QRectF& area, std::vector<PageRenderRequest>& out, bool withPlaceholder) {
        if (m_givenUp[page])
            return;
        const QRectF pageRect = m_layout.pageRect(page);
        const QSizeF displayed = m_geometry[page].displayedSize();
        const QRect bounds = pixelBounds(displayed, ds);
        const bool whole = qint64(bounds.width()) * bounds.height() <= kWholePagePixels;
        const QRectF shown = area.intersected(pageRect).translated(-pageRect.topLeft());
        if (shown.isEmpty() && !whole)
            return;
        const QRect needed = whole ? bounds
                                   : QRectF(shown.topLeft() * dpr, shown.size() * dpr).toAlignedRect() & bounds;
        if (m_cache.missing(page, ds, needed).isEmpty())
            return;
        if (!whole && withPlaceholder && !m_cache.hasAny(page)) {
            const double area = displayed.width() * displayed.height();
            const double low = std::sqrt(kPlaceholderPixels / std::max(area, 1.0));
            placeholders.push_back({page, low, pixelBounds(displayed, low)});
        }
        // Half a screen of margin around deep-zoom pieces, snapped to the grid.
        const QRectF margin = QRectF(needed).adjusted(-viewport()->width() * dpr / 2, -viewport()->height() * dpr / 2,
                                                      viewport()->width() * dpr / 2, viewport()->height() * dpr / 2);
        out.push_back({page, ds, whole ? bounds : snapOut(margin) & bounds});
    };

    std::vector<int> pages = m_layout.pagesIn(visible);
    // The current page first, then the rest in order.
    if (m_currentPage) {
        auto it = std::find(pages.begin(), pages.end(), *m_currentPage);
        if (it != pages.end())
            std::rotate(pages.begin(), it, it + 1);
    }
    for (int page : pages)
        plan(page, visible, wanted, true);

    // One screen ahead and behind along the scroll direction, whole pages only.
    const bool vertical = m_direction == PageDisplayDirection::Vertical;
    const QRectF around = vertical ? visible.adjusted(0, -visible.height(), 0, visible.height())
                                   : visible.adjusted(-visible.width(), 0, visible.width(), 0);
    for (int page : m_layout.pagesIn(around)) {
        if (std::find(pages.begin(), pages.end(), page) == pages.end())
            plan(page, QRectF(), ahead, false);
    }

    // Cheap stand-ins come first so every visible page shows something soon.
    placeholders.insert(placeholders.end(), wanted.begin(), wanted.end());
    placeholders.insert(placeholders.end(), ahead.begin(), ahead.end());
    m_renderer->setWanted(std::move(placeholders));
}

void PageView::onRendered(const PageTile& tile)
{
    if (tile.page < 0 || tile.page >= pageCount())
        return;
    m_cache.insert(tile);
    const QRectF r = m_layout.pageRect(tile.page).translated(documentToView(QPointF(0, 0)) - viewportOffset());
    viewport()->update(r.toAlignedRect());
}

void PageView::reloadPages(const QList<int>& pages)
{
    // A render under way may still draw what is gone: it is dropped.
    m_renderer->setSource(m_source);
    if (m_geometryPending) {
        m_geometryPending = false; // its "finished" will not come
        readGeometryInBackground();
    }
    for (int page : pages) {
        if (page >= 0 && page < pageCount())
            m_cache.remove(page);
    }
    scheduleRenders();
    viewport()->update();
}

void PageView::onTimedOut(int page)
{
    if (page < 0 || page >= pageCount())
        return;
    m_givenUp[page] = true;
    const QRectF r = m_layout.pageRect(page).translated(documentToView(QPointF(0, 0)) - viewportOffset());
    viewport()->update(r.toAlignedRect());
}

void PageView::paintPage(QPainter& p, int page)
{
    const QRectF rect = m_layout.pageRect(page).translated(documentToView(QPointF(0, 0)) - viewportOffset());
    p.fillRect(rect, Qt::white);
    if (m_givenUp[page] && !m_cache.hasAny(page)) {
        // A page that could not be drawn in time: paper with a light hatch,
        // so it is not taken for a blank page.
        p.fillRect(rect, QBrush(QColor(0xc8, 0xc8, 0xc8), Qt::BDiagPattern));
        return;
    }

    std::vector<const PageTile*> tiles = m_cache.tiles(page);
    const double ds = deviceScale();
    // Other scales first (stretched stand-ins, coarsest first), the exact scale on top.
    std::sort(tiles.begin(), tiles.end(), [ds](const PageTile* a, const PageTile* b) {
        const bool aExact = a->scale == ds, bExact = b->scale == ds;
        if (aExact != bExact)
            return bExact;
        return a->scale < b->scale;
    });
    p.save();
    p.setClipRect(rect);
    for (const PageTile* t : tiles) {
        const double k = m_scale / t->scale; // tile pixels → view pixels
        const QRectF target(rect.topLeft() + QPointF(t->region.topLeft()) * k, QSizeF(t->region.size()) * k);
        p.setRenderHint(QPainter::SmoothPixmapTransform, t->scale != ds);
        p.drawImage(target, t->image);
    }
    p.restore();
}

void PageView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), m_background);

    const QRectF dirty = QRectF(event->rect()).translated(scrollOrigin());
    auto drawnExactly = [this](int page) {
        const std::vector<const PageTile*> tiles = m_cache.tiles(page);
        return std::any_of(tiles.begin(), tiles.end(), [this](const PageTile* t) { return t->scale == deviceScale(); });
    };
    for (int page : m_layout.pagesIn(dirty)) {
        paintPage(p, page);
        if (!m_shownSignalled && page == m_currentPage && (m_givenUp[page] || drawnExactly(page))) {
            m_shownSignalled = true;
            QMetaObject::invokeMethod(this, &PageView::documentShown, Qt::QueuedConnection);
        }
    }

    if (!m_selection.empty()) {
        const QPointF shift = -viewportOffset();
        for (const PageSelectionRect& s : m_selection) {
            if (s.pageIndex < 0 || s.pageIndex >= pageCount())
                continue;
            QColor c = m_selectionColor;
            if (c.alpha() == 255)
                c.setAlphaF(0.5f);
            p.fillRect(convertRectFromPage(s.pageIndex, s.rect).translated(shift), c);
        }
    }

    paintTextSelection(p);

    // Themes tint everything painted so far, pages and background alike;
    // overlays above the view keep their own colours.
    if (m_theme == PageTheme::Sepia) {
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.fillRect(event->rect(), QColor::fromRgbF(0.98f, 0.93f, 0.80f));
    } else if (m_theme == PageTheme::Dark) {
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.fillRect(event->rect(), Qt::white);
    }
}

} // namespace davu
