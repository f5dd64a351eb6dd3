/*
 * Turns cached page tiles into what the viewport shows, and tells the renderer which tiles to make
 * next. scheduleRenders hands the renderer a plan built from the visible part of the layout.
 * Results come back through onRendered into m_cache, refusals through onRefused into m_states, and
 * both ask for a repaint of that one page. paintEvent works from the cache and the states without
 * calling the renderer, so a page can be painted at any stage: paper, stretched tiles, exact tiles
 * or a notice.
 */
#include "platform/ui/PageView.h"

#include "platform/ui/PageRenderPlanner.h"
#include "platform/ui/PageRenderer.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace davu {

double PageView::deviceScale() const
{
    // Tile pixels per page unit. A view scale of 1.5 on a screen with pixel ratio 2 asks for tiles
    // at 3.0, and the painting code compares tile scales with this value by ==.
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
    if (!m_source)
        return;
    const QRectF visible = visibleRect();
    const bool vertical = m_direction == PageDisplayDirection::Vertical;
    // Stops are released before the plan is made, because the plan reads m_states. The wider area
    // around the view and the view itself are passed separately.
    m_states.releaseStops(m_layout.pagesIn(PageRenderPlanner::around(visible, vertical)), m_layout.pagesIn(visible));
    const PageRenderPlanner::View shown{m_layout,
                                        m_geometry,
                                        m_cache,
                                        m_states,
                                        visible,
                                        viewport()->size(),
                                        deviceScale(),
                                        viewport()->devicePixelRatioF(),
                                        m_currentPage,
                                        vertical};
    m_renderer->setWanted(PageRenderPlanner::plan(shown));
}

void PageView::onRendered(const PageTile& tile)
{
    // The index is checked against the present page count before it reaches the cache, the states
    // or the layout.
    if (tile.page < 0 || tile.page >= pageCount())
        return;
    m_cache.insert(tile);
    const bool readAgain = m_states.markDrawn(tile.page);
    // Document coordinates become viewport coordinates here, as in paintPage. toAlignedRect rounds
    // outwards, so an edge at 20.2 still has its last partly covered pixel repainted.
    const QRectF r = m_layout.pageRect(tile.page).translated(documentToView(QPointF(0, 0)) - viewportOffset());
    viewport()->update(r.toAlignedRect());
    if (readAgain)
        emit pagesChanged();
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
        if (page >= 0 && page < pageCount()) {
            m_cache.remove(page);
            m_states.forget(page);
        }
    }
    // Comes after the removals, so the plan is built on a cache that no longer holds these pages'
    // tiles.
    scheduleRenders();
    viewport()->update();
}

void PageView::onRefused(int page, PageRenderStatus status)
{
    if (page < 0 || page >= pageCount())
        return;
    const bool unreadable = status == PageRenderStatus::Unreadable || status == PageRenderStatus::UnreadableForNow;
    // Read before markUnreadable changes it: pagesChanged goes out only when the page turns
    // unreadable, not on each repeated refusal.
    const bool wasUnreadable = m_states.unreadable(page);
    if (unreadable) {
        m_states.markUnreadable(page, status == PageRenderStatus::UnreadableForNow);
    } else {
        // Any other refusal counts as a stop, recorded together with whether the page was in view
        // at that moment.
        const std::vector<int> shown = visiblePages();
        m_states.markStopped(page, std::find(shown.begin(), shown.end(), page) != shown.end());
    }
    const QRectF r = m_layout.pageRect(page).translated(documentToView(QPointF(0, 0)) - viewportOffset());
    viewport()->update(r.toAlignedRect());
    if (unreadable && !wasUnreadable)
        emit pagesChanged();
}

void PageView::paintPage(QPainter& p, int page)
{
    const QRectF rect = m_layout.pageRect(page).translated(documentToView(QPointF(0, 0)) - viewportOffset());
    p.fillRect(rect, Qt::white);
    // Unreadable wins over tiles: even if the cache still holds some for this page, only the
    // notice is drawn.
    if (m_states.unreadable(page)) {
        paintNotice(p, rect, m_notices.unreadable);
        return;
    }
    const bool stopped = m_states.stopped(page);
    if (stopped && !m_cache.hasAny(page)) {
        // Paper with a light hatch, so it is not taken for a blank page.
        p.fillRect(rect, QBrush(QColor(0xc8, 0xc8, 0xc8), Qt::BDiagPattern));
        paintNotice(p, rect, m_notices.stopped);
        return;
    }

    std::vector<const PageTile*> tiles = m_cache.tiles(page);
    const double ds = deviceScale();
    // Other scales first (stretched stand-ins, coarsest first), the exact scale on top.
    std::sort(tiles.begin(), tiles.end(), [ds](const PageTile* a, const PageTile* b) {
        // With ds = 2, tiles at 3, 2, 0.5 and 1 are drawn in the order 0.5, 1, 3, 2. Even a finer
        // tile goes below the exact one.
        const bool aExact = a->scale == ds, bExact = b->scale == ds;
        if (aExact != bExact)
            return bExact;
        return a->scale < b->scale;
    });
    p.save();
    p.setClipRect(rect);
    for (const PageTile* t : tiles) {
        // At a view scale of 1.5 a tile made at 3.0 gives k = 0.5, so a region 200 tile pixels
        // wide covers 100 view pixels. The same formula stretches a tile left from another zoom to
        // its right place.
        const double k = m_scale / t->scale; // tile pixels → view pixels
        const QRectF target(rect.topLeft() + QPointF(t->region.topLeft()) * k, QSizeF(t->region.size()) * k);
        p.setRenderHint(QPainter::SmoothPixmapTransform, t->scale != ds);
        p.drawImage(target, t->image);
    }
    p.restore();
    // Stretched stand-ins of a stopped page say why they stay blurred.
    if (stopped)
        paintNotice(p, rect, m_notices.stopped);
}

void PageView::paintNotice(QPainter& p, const QRectF& pageRect, const QString& text) const
{
    // Too small a page to hold a readable line: the paper alone says it.
    if (text.isEmpty() || pageRect.width() < 80 || pageRect.height() < 60)
        return;
    QFont font = this->font();
    // A page 612 wide gets 17 pixels, one 300 wide is raised to 11 and one 900 wide is held at 18.
    font.setPixelSize(int(std::clamp(pageRect.width() / 36, 11.0, 18.0)));
    const QFontMetricsF metrics(font);
    const double margin = metrics.height();
    // Lines hold about 40 average characters, fewer on a narrow page, where one line height is
    // kept free on either side.
    const double width = std::min(pageRect.width() - 2 * margin, metrics.averageCharWidth() * 40);
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, width, pageRect.height()), Qt::TextWordWrap | Qt::AlignCenter, text);
    QRectF box(0, 0, width, bounds.height());
    // Amid the part of the page in view: a large page's middle may be far off.
    const QRectF shown = pageRect.intersected(QRectF(viewport()->rect()));
    box.moveCenter(shown.isEmpty() ? pageRect.center() : shown.center());
    p.save();
    // The box is centred on the visible part and may be larger than it; the clip keeps it from
    // spilling onto the background or a neighbouring page.
    p.setClipRect(pageRect);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(box.adjusted(-margin / 2, -margin / 2, margin / 2, margin / 2), margin / 3, margin / 3);
    p.setFont(font);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(box, Qt::TextWordWrap | Qt::AlignCenter, text);
    p.restore();
}

void PageView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    // The whole dirty area is repainted from the background up. The themes at the end rely on
    // this, since they transform whatever is already there.
    p.fillRect(event->rect(), m_background);

    const QRectF dirty = QRectF(event->rect()).translated(scrollOrigin());
    auto drawnExactly = [this](int page) {
        const std::vector<const PageTile*> tiles = m_cache.tiles(page);
        return std::any_of(tiles.begin(), tiles.end(), [this](const PageTile* t) { return t->scale == deviceScale(); });
    };
    for (int page : m_layout.pagesIn(dirty)) {
        paintPage(p, page);
        // documentShown goes out once for as long as m_shownSignalled stays set: when the current
        // page is painted with an exact tile, is unreadable, or is not wanted. Being queued, it
        // reaches its receivers after this paint event, not in the middle of it.
        if (!m_shownSignalled && page == m_currentPage
            && (!m_states.wanted(page) || m_states.unreadable(page) || drawnExactly(page))) {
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
            // An opaque colour would hide the words under it, so it is made half transparent; a
            // colour that is already translucent is used as given.
            if (c.alpha() == 255)
                c.setAlphaF(0.5f);
            p.fillRect(convertRectFromPage(s.pageIndex, s.rect).translated(shift), c);
        }
    }

    paintTextSelection(p);

    // Themes tint everything painted so far, pages and background alike;
    // overlays above the view keep their own colours.
    if (m_theme == PageTheme::Sepia) {
        // Multiplying turns white paper into the tint and leaves black text black.
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.fillRect(event->rect(), QColor::fromRgbF(0.98f, 0.93f, 0.80f));
    } else if (m_theme == PageTheme::Dark) {
        // The difference from white inverts each channel: 255 becomes 0 and 30 becomes 225.
        // Painting it twice over the same pixels would undo it.
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.fillRect(event->rect(), Qt::white);
    }
}

} // namespace davu
