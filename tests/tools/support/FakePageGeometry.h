/*
 * Computes a page layout by plain arithmetic. The page transform and the point lookup both build
 * on pageRect, so they agree on where a page lies. Tests may change the public fields directly,
 * but observers hear of it only through fire, which setScaleFactor calls itself.
 */
#pragma once
// A page view without widgets for tool and canvas tests: pages stacked down
// the view with a gap, each at its own rotation and box, at one scale.
#include "tools/geometry/PageGeometryProvider.h"

#include <QLineF>
#include <cmath>
#include <vector>

namespace davu::test {

class FakePageGeometry final : public PageGeometryProvider {
public:
    explicit FakePageGeometry(std::vector<PageGeometry> pages, double scale = 1, double gap = 10)
        : pages(std::move(pages)), scale(scale), gap(gap)
    {
    }

    std::vector<PageGeometry> pages;
    double scale = 1;
    double gap = 10;
    QPointF origin{0, 0}; // view point of the first page's shown top-left
    double minScale = 0.25, maxScale = 8;
    int observeCalls = 0;

    // Where a page sits in the view.
    QRectF pageRect(int page) const
    {
        double y = origin.y();
        // The gap is in view points and does not scale: with letter pages at scale 2, page 1
        // starts at 792 * 2 + 10 = 1594 below the origin.
        for (int i = 0; i < page; ++i)
            y += pages[size_t(i)].displayedSize().height() * scale + gap;
        const QSizeF s = pages[size_t(page)].displayedSize() * scale;
        return QRectF(QPointF(origin.x(), y), s);
    }

    int pageCount() const override { return int(pages.size()); }
    PageGeometry pageGeometry(int page) const override
    {
        return page >= 0 && page < pageCount() ? pages[size_t(page)] : PageGeometry{};
    }
    QTransform pageToViewTransform(int page) const override
    {
        // An unknown page gets the identity transform; the check must precede pageRect, which
        // indexes without one.
        if (page < 0 || page >= pageCount())
            return {};
        const QRectF r = pageRect(page);
        // Qt applies the left factor first: turn the page, scale it, then move it. Moving before
        // scaling would double the 1594 offset at scale 2.
        return pages[size_t(page)].pageToDisplayed() * QTransform::fromScale(scale, scale) *
               QTransform::fromTranslate(r.left(), r.top());
    }
    std::optional<int> pageForPoint(const QPointF& p, bool nearest) const override
    {
        std::optional<int> best;
        double bestDistance = INFINITY;
        for (int i = 0; i < pageCount(); ++i) {
            const QRectF r = pageRect(i);
            if (r.contains(p))
                return i;
            // Each distance is 0 while the point lies between the two edges; otherwise it is the
            // distance to the closer edge.
            const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
            const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
            const double d = std::hypot(dx, dy);
            // On a tie the earlier page wins: at scale 1, y 797 lies 5 from both page 0 and page
            // 1, so page 0 is chosen.
            if (d < bestDistance)
                bestDistance = d, best = i;
        }
        return nearest ? best : std::nullopt;
    }
    double scaleFactor() const override { return scale; }
    double minScaleFactor() const override { return minScale; }
    double maxScaleFactor() const override { return maxScale; }
    void setScaleFactor(double s) override
    {
        // The scale is taken as given, without applying minScale or maxScale, and observers are
        // told even if it is unchanged.
        scale = s;
        fire();
    }
    QWidget* viewWidget() const override { return nullptr; }
    Token observe(std::function<void()> onChange) override
    {
        ++observeCalls;
        // The list keeps only a weak reference, so the callback lives as long as the caller holds
        // the token; dropping the token ends the observation.
        auto slot = std::make_shared<std::function<void()>>(std::move(onChange));
        observers.push_back(slot);
        return slot;
    }
    int liveObservers() const
    {
        int n = 0;
        // Expired entries stay in the list, so its size would overstate the live observers.
        for (const auto& weak : observers)
            n += !weak.expired();
        return n;
    }
    // Locking keeps a callback alive while it runs, even if it drops its own token.
    void fire()
    {
        for (const auto& weak : observers)
            if (const auto f = weak.lock())
                (*f)();
    }

private:
    std::vector<std::weak_ptr<std::function<void()>>> observers;
};

// A non-zero boxOrigin gives a page whose coordinates do not start at 0.
inline PageGeometry letterPage(int rotation = 0, QPointF boxOrigin = {0, 0})
{
    return PageGeometry{QRectF(boxOrigin, QSizeF(612, 792)), rotation};
}

} // namespace davu::test
