#pragma once

#include "platform/ui/PageView.h"
#include "tools/geometry/PageGeometryProvider.h"

#include <QPointer>

namespace davu {

// The page view as a PageGeometryProvider. Holds the view weakly: once it is
// gone there are no pages and nothing to observe.
class PageViewGeometry final : public PageGeometryProvider {
public:
    explicit PageViewGeometry(PageView* view);

    PageView* pageView() const { return m_view; }

    int pageCount() const override;
    PageGeometry pageGeometry(int page) const override;
    QTransform pageToViewTransform(int page) const override;
    std::optional<int> pageForPoint(const QPointF& viewPoint, bool nearest) const override;
    double scaleFactor() const override;
    double minScaleFactor() const override;
    double maxScaleFactor() const override;
    void setScaleFactor(double scale) override;
    QWidget* viewWidget() const override;
    Token observe(std::function<void()> onChange) override;

private:
    QPointer<PageView> m_view;
};

} // namespace davu
