// Where the pages are: view and page coordinates, the current page, and
// scrolling a place, a page or a search hit into view.
#include "platform/ui/PageView.h"

#include <QScrollBar>

#include <algorithm>

namespace davu {

std::vector<int> PageView::visiblePages() const
{
    return m_layout.pagesIn(visibleRect());
}

std::optional<int> PageView::pageForPoint(QPointF viewPoint, bool nearest) const
{
    return m_layout.pageAt(viewToDocument(viewPoint), nearest);
}

QTransform PageView::pageToViewTransform(int page) const
{
    if (page < 0 || page >= pageCount())
        return {};
    const QPointF shift = documentToView(QPointF(0, 0));
    return m_layout.pageToDocument(page) * QTransform::fromTranslate(shift.x(), shift.y());
}

QPointF PageView::convertPointFromPage(int page, QPointF pagePoint) const
{
    return pageToViewTransform(page).map(pagePoint);
}

QPointF PageView::convertPointToPage(int page, QPointF viewPoint) const
{
    // The scale is never zero, so the transform always inverts.
    return pageToViewTransform(page).inverted().map(viewPoint);
}

QRectF PageView::convertRectFromPage(int page, const QRectF& pageRect) const
{
    return pageToViewTransform(page).mapRect(pageRect.normalized());
}

QRectF PageView::convertRectToPage(int page, const QRectF& viewRect) const
{
    return pageToViewTransform(page).inverted().mapRect(viewRect.normalized());
}

void PageView::setCurrentPageIndex(std::optional<int> page)
{
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    emit currentPageChanged(page.value_or(-1));
}

void PageView::updateCurrentPageFromScroll()
{
    // The current page is the one showing the most of itself; ties go to
    // the earlier page, so a screen of small whole pages names the first.
    const QRectF visible = visibleRect();
    std::optional<int> best;
    double bestArea = -1;
    for (int page : m_layout.pagesIn(visible)) {
        const QRectF shown = m_layout.pageRect(page).intersected(visible);
        const double area = shown.width() * shown.height();
        if (area > bestArea) {
            bestArea = area;
            best = page;
        }
    }
    if (!best && pageCount() > 0)
        best = m_layout.pageAt(visible.center(), true);
    setCurrentPageIndex(best);
}

void PageView::scrollToDestination(const PageDestination& destination)
{
    scrollToOrigin(m_layout.pageToDocument(destination.pageIndex).map(destination.point));
    setCurrentPageIndex(destination.pageIndex);
}

void PageView::scrollToPage(int page)
{
    // The spread's leading edge comes to the top (or left), gap included.
    const QRectF r = m_layout.pageRect(m_layout.spreadStart(page));
    const double gap = m_layout.params().gap;
    QPointF origin = scrollOrigin();
    if (m_direction == PageDisplayDirection::Vertical)
        origin.setY(r.top() - gap);
    else
        origin.setX(r.left() - gap);
    scrollToOrigin(origin);
    setCurrentPageIndex(page);
}

void PageView::scrollToPageRect(int page, const QRectF& pageRect, RectPlacement placement)
{
    scrollDocumentRectToVisible(m_layout.pageToDocument(page).mapRect(pageRect.normalized()), placement);
    setCurrentPageIndex(page);
}

void PageView::scrollDocumentRectToVisible(const QRectF& r, RectPlacement placement)
{
    // A rectangle in view stays where it is. Otherwise the least movement
    // shows it, or it comes to a quarter below the view's top, where the eye
    // finds it (a found word at the bottom edge is easily missed); one
    // larger than the view is centred on.
    const QRectF visible = visibleRect();
    QPointF origin = visible.topLeft();
    auto axis = [](double lo, double hi, double viewLo, double viewSize, bool upperPart) {
        if (hi - lo > viewSize)
            return (lo + hi) / 2 - viewSize / 2;
        if (lo >= viewLo && hi <= viewLo + viewSize)
            return viewLo;
        if (upperPart)
            return std::max(lo - viewSize / 4, hi - viewSize);
        return lo < viewLo ? lo : hi - viewSize;
    };
    const bool upperPart = placement == RectPlacement::upperPart;
    origin.setX(axis(r.left(), r.right(), visible.left(), visible.width(), false));
    origin.setY(axis(r.top(), r.bottom(), visible.top(), visible.height(), upperPart));
    scrollToOrigin(origin);
}

void PageView::setCurrentSelection(std::vector<PageSelectionRect> rects, const QColor& color)
{
    m_selection = std::move(rects);
    m_selectionColor = color;
    viewport()->update();
}

void PageView::scrollSelectionToVisible()
{
    if (m_selection.empty())
        return;
    const PageSelectionRect& first = m_selection.front();
    if (first.pageIndex < 0 || first.pageIndex >= pageCount())
        return;
    scrollDocumentRectToVisible(m_layout.pageToDocument(first.pageIndex).mapRect(first.rect.normalized()));
}

} // namespace davu
