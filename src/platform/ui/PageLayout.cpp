/*
 * Lays pages out in spreads along a main axis, vertical or horizontal, and answers which pages
 * meet a point or rectangle and what scale makes a page fit. The constructor runs build, which
 * fills the page rectangles, the spreads and the document size that the queries then read. The
 * scale applies to the pages but not to the gap.
 */
#include "platform/ui/PageLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace davu {

PageLayout::PageLayout(std::vector<PageGeometry> pages, const Params& params)
    : m_pages(std::move(pages)), m_params(params)
{
    build();
}

void PageLayout::build()
{
    const int n = pageCount();
    const double s = m_params.scale;
    const double gap = m_params.gap;
    const int perSpread = columns();
    m_rects.assign(n, QRectF());
    m_spreads.clear();

    // Spread sizes first: the cross-axis size of the content depends on the widest.
    std::vector<QSizeF> spreadSize;
    // Five pages in two columns give spreads starting at 0, 2 and 4, the last with a count of 1.
    for (int first = 0; first < n; first += perSpread) {
        Spread sp;
        sp.first = first;
        sp.count = std::min(perSpread, n - first);
        const QSizeF left = m_pages[first].displayedSize() * s;
        // A lone last page in two-up keeps the left slot, so the spine stays put.
        const QSizeF right = sp.count == 2 ? m_pages[first + 1].displayedSize() * s
                                           : (perSpread == 2 ? left : QSizeF(0, 0));
        spreadSize.emplace_back(left.width() + right.width(), std::max(left.height(), right.height()));
        m_spreads.push_back(sp);
    }

    // The cross size is never less than the viewport's, so narrow spreads are centred in the view
    // and a wider one widens the document for all.
    double cross = vertical() ? m_params.viewport.width() : m_params.viewport.height();
    for (const QSizeF& sz : spreadSize)
        cross = std::max(cross, vertical() ? sz.width() : sz.height());

    // One gap goes before the first spread and one after each: two spreads 100 long with a gap of
    // 10 start at 10 and 120, and the document ends at 230.
    double pos = n > 0 ? gap : 0;
    for (size_t i = 0; i < m_spreads.size(); ++i) {
        Spread& sp = m_spreads[i];
        const QSizeF sz = spreadSize[i];
        const double main = vertical() ? sz.height() : sz.width();
        const double spreadCross = vertical() ? sz.width() : sz.height();
        const double crossStart = (cross - spreadCross) / 2;
        const QPointF origin = vertical() ? QPointF(crossStart, pos) : QPointF(pos, crossStart);
        double x = origin.x();
        for (int k = 0; k < sp.count; ++k) {
            const int page = sp.first + k;
            const QSizeF ps = m_pages[page].displayedSize() * s;
            const double y = origin.y() + (sz.height() - ps.height()) / 2;
            // Whole-pixel origins keep rendered pages sharp; overlays use the
            // same rectangles, so they still line up exactly.
            m_rects[page] = QRectF(QPointF(std::round(x), std::round(y)), ps);
            // Adds to the unrounded x, so rounding one page's origin does not shift the next.
            x += ps.width();
        }
        sp.start = pos;
        sp.end = pos + main;
        pos += main + gap;
    }
    m_documentSize = vertical() ? QSizeF(cross, pos) : QSizeF(pos, cross);
}

QRectF PageLayout::pageRect(int page) const
{
    if (page < 0 || page >= pageCount())
        return {};
    return m_rects[page];
}

QTransform PageLayout::pageToDocument(int page) const
{
    if (page < 0 || page >= pageCount())
        return {};
    const QPointF o = m_rects[page].topLeft();
    const double s = m_params.scale;
    // Qt applies the left factor first: the page is brought to its displayed form, then scaled and
    // moved. At scale 2 with the origin at (10, 20), the displayed point (5, 5) lands on (20, 30).
    return m_pages[page].pageToDisplayed() * QTransform(s, 0, 0, s, o.x(), o.y());
}

namespace {
double distanceSquared(const QRectF& r, QPointF p)
{
    // At most one difference is positive, and zero wins inside the span: for 10 to 20, x = 25
    // gives 5 and x = 15 gives 0.
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return dx * dx + dy * dy;
}
} // namespace

std::optional<int> PageLayout::pageAt(QPointF p, bool nearest) const
{
    for (int page : pagesIn(QRectF(p, QSizeF(0, 0)))) {
        const QRectF& r = m_rects[page];
        if (p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom())
            return page;
    }
    if (!nearest || m_pages.empty())
        return std::nullopt;
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < pageCount(); ++i) {
        const double d = distanceSquared(m_rects[i], p);
        // The strict comparison gives a tie to the lower page index.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::vector<int> PageLayout::pagesIn(const QRectF& r) const
{
    std::vector<int> result;
    const double lo = vertical() ? r.top() : r.left();
    const double hi = vertical() ? r.bottom() : r.right();
    // Spreads are stored in ascending position, so a binary search finds the first one that ends
    // at or after the range, and the walk stops at the first that starts beyond it.
    auto it = std::lower_bound(m_spreads.begin(), m_spreads.end(), lo,
                               [](const Spread& sp, double v) { return sp.end < v; });
    for (; it != m_spreads.end() && it->start <= hi; ++it) {
        for (int k = 0; k < it->count; ++k) {
            const QRectF& pr = m_rects[it->first + k];
            // Closed intervals, so a zero-size probe on an edge still counts.
            if (pr.left() <= r.right() && r.left() <= pr.right() && pr.top() <= r.bottom()
                && r.top() <= pr.bottom())
                result.push_back(it->first + k);
        }
    }
    return result;
}

int PageLayout::spreadStart(int page) const
{
    // Rounds down to the first page of the spread: in two columns, page 5 gives 4.
    return page - page % columns();
}

std::optional<double> PageLayout::fitWidthScale(const PageGeometry& page, int columns, double viewportWidth)
{
    const double content = page.displayedSize().width() * columns;
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(content > 0) || !(viewportWidth > 0))
        return std::nullopt;
    return viewportWidth / content;
}

std::optional<double> PageLayout::fitPageScale(const PageGeometry& page, QSizeF viewport)
{
    const QSizeF s = page.displayedSize();
    if (!(s.width() > 0) || !(s.height() > 0) || !(viewport.width() > 0) || !(viewport.height() > 0))
        return std::nullopt;
    // The tighter axis decides: a 600 by 800 page in a 616 by 416 viewport gives min(1, 0.5) =
    // 0.5. A viewport side of 16 or less leaves no positive scale, which the next check turns into
    // no result.
    const double scale = std::min((viewport.width() - 16) / s.width(), (viewport.height() - 16) / s.height());
    if (!(scale > 0))
        return std::nullopt;
    return scale;
}

} // namespace davu
