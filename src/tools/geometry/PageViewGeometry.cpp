/*
 * Forwards geometry questions to a page view held by a weak pointer. Once the view is destroyed
 * the answers turn neutral: zero pages, an empty geometry, an identity transform, no page under a
 * point and a scale of 1. Observing ties signal connections to a token, so the callbacks end with
 * the token's last copy or with the view, whichever goes first.
 */
#include "tools/geometry/PageViewGeometry.h"

#include "platform/ui/PageView.h"

namespace davu {

PageViewGeometry::PageViewGeometry(PageView* view) : m_view(view) {}

int PageViewGeometry::pageCount() const { return m_view ? m_view->pageCount() : 0; }

PageGeometry PageViewGeometry::pageGeometry(int page) const
{
    // The range is checked here, so a page outside 0 to pageCount() − 1 gives a default geometry
    // without asking the view.
    return m_view && page >= 0 && page < m_view->pageCount() ? m_view->pageGeometry(page) : PageGeometry{};
}

QTransform PageViewGeometry::pageToViewTransform(int page) const
{
    return m_view ? m_view->pageToViewTransform(page) : QTransform();
}

std::optional<int> PageViewGeometry::pageForPoint(const QPointF& viewPoint, bool nearest) const
{
    return m_view ? m_view->pageForPoint(viewPoint, nearest) : std::nullopt;
}

double PageViewGeometry::scaleFactor() const { return m_view ? m_view->scaleFactor() : 1.0; }
double PageViewGeometry::minScaleFactor() const { return m_view ? m_view->minScaleFactor() : 1.0; }
double PageViewGeometry::maxScaleFactor() const { return m_view ? m_view->maxScaleFactor() : 1.0; }

void PageViewGeometry::setScaleFactor(double scale)
{
    if (m_view)
        m_view->setScaleFactor(scale);
}

QWidget* PageViewGeometry::viewWidget() const { return m_view; }

PageGeometryProvider::Token PageViewGeometry::observe(std::function<void()> onChange)
{
    if (!m_view || !onChange)
        return {};
    auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
    PageView* view = m_view;
    connections->push_back(QObject::connect(view, &PageView::scrolled, view, onChange));
    connections->push_back(QObject::connect(view, &PageView::scaleChanged, view, [onChange](double) { onChange(); }));
    connections->push_back(
        QObject::connect(view, &PageView::currentPageChanged, view, [onChange](int) { onChange(); }));
    // The deleter keeps the connection list alive and disconnects on the last release. If the view
    // died earlier, Qt has already dropped the connections and disconnect() merely returns false.
    return Token(connections.get(), [connections](void*) {
        for (const auto& c : *connections)
            QObject::disconnect(c);
    });
}

} // namespace davu
