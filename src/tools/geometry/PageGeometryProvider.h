#pragma once

#include "platform/gui/PageGeometry.h"

#include <QPointF>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace davu {

// What the tools and the canvas need of the page view: pages, their geometry,
// conversion between page space and the view's coordinates, and the scale.
// The page view's adapter (PageViewGeometry) implements it; tests use a fake.
// Every call is safe once the view is gone: no pages, identity transforms.
class PageGeometryProvider {
public:
    virtual ~PageGeometryProvider() = default;

    virtual int pageCount() const = 0;
    virtual PageGeometry pageGeometry(int page) const = 0;
    // Page space → the view's coordinates (y down); identity for an unknown page.
    virtual QTransform pageToViewTransform(int page) const = 0;
    // The page under a view point; with nearest, the closest page for a point
    // in a gap or beside the pages. None without pages.
    virtual std::optional<int> pageForPoint(const QPointF& viewPoint, bool nearest) const = 0;

    virtual double scaleFactor() const = 0;
    virtual double minScaleFactor() const = 0;
    virtual double maxScaleFactor() const = 0;
    virtual void setScaleFactor(double scale) = 0;

    // The view's widget, for mapping between it and the overlays; null for a
    // provider without a widget (the overlays then share its coordinates).
    virtual QWidget* viewWidget() const = 0;

    // Calls onChange whenever what the view shows moves (scroll, zoom,
    // current page, layout) until the returned token is released.
    using Token = std::shared_ptr<void>;
    virtual Token observe(std::function<void()> onChange) = 0;

    // Conveniences over the calls above.
    QPointF convertPointFromPage(int page, const QPointF& p) const { return pageToViewTransform(page).map(p); }
    QPointF convertPointToPage(int page, const QPointF& p) const
    {
        return pageToViewTransform(page).inverted().map(p);
    }
    bool hasPage(qint64 page) const { return page >= 0 && page < pageCount(); }
};

} // namespace davu
