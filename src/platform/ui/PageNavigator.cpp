/*
 * Turns navigation requests into scroll calls on the view and keeps the trail for going back and
 * forward. A new jump checks its page, records the present place and only then scrolls; a history
 * step scrolls the same way without recording. The present place is read from the view each time.
 * The view is held by reference and must outlive this object.
 */
#include "platform/ui/PageNavigator.h"

#include "platform/ui/PageView.h"

#include <algorithm>

namespace davu {

PageNavigator::PageNavigator(PageView& view)
    : m_view(view)
{
}

std::optional<PageDestination> PageNavigator::currentDestination() const
{
    const std::optional<int> page = m_view.currentPage();
    if (!page)
        return std::nullopt;
    return PageDestination{*page, m_view.convertPointToPage(*page, m_view.viewportOffset())};
}

void PageNavigator::recordCurrent()
{
    if (auto here = currentDestination())
        m_history.record(*here);
}

void PageNavigator::jumpTo(const PageDestination& destination, bool record)
{
    if (destination.pageIndex < 0 || destination.pageIndex >= m_view.pageCount())
        return;
    // The place comes from the live scroll offset, so it must be recorded before the view moves;
    // afterwards the history would hold the target instead.
    if (record)
        recordCurrent();
    m_view.scrollToDestination(destination);
}

void PageNavigator::goToPage(int page)
{
    if (page < 0 || page >= m_view.pageCount())
        return;
    recordCurrent();
    m_view.scrollToPage(page);
}

void PageNavigator::goToRect(int page, const QRectF& pageRect)
{
    if (page < 0 || page >= m_view.pageCount())
        return;
    recordCurrent();
    m_view.scrollToPageRect(page, pageRect);
}

void PageNavigator::goToDestination(const PageDestination& destination)
{
    jumpTo(destination, true);
}

void PageNavigator::goToFirstPage()
{
    if (canGoToFirstPage())
        goToPage(0);
}

void PageNavigator::goToLastPage()
{
    if (canGoToLastPage())
        goToPage(m_view.pageCount() - 1);
}

void PageNavigator::goToNextPage()
{
    if (!canGoToNextPage())
        return;
    const PageLayout& layout = m_view.layout();
    // The test above guarantees a current page to dereference. In two-up with six pages, index 3
    // lies in the spread starting at 2, so the jump goes to 2 + 2 = 4.
    goToPage(std::min(m_view.pageCount() - 1, layout.spreadStart(*m_view.currentPage()) + layout.columns()));
}

void PageNavigator::goToPreviousPage()
{
    if (!canGoToPreviousPage())
        return;
    const PageLayout& layout = m_view.layout();
    goToPage(std::max(0, layout.spreadStart(*m_view.currentPage()) - layout.columns()));
}

bool PageNavigator::canGoToFirstPage() const
{
    const std::optional<int> page = m_view.currentPage();
    return page && *page > 0;
}

bool PageNavigator::canGoToLastPage() const
{
    const std::optional<int> page = m_view.currentPage();
    return page && *page < m_view.pageCount() - 1;
}

bool PageNavigator::canGoToNextPage() const
{
    const std::optional<int> page = m_view.currentPage();
    const PageLayout& layout = m_view.layout();
    // Counts by spreads: in two-up with six pages, index 4 has no next page, as 4 + 2 is not below
    // 6, though canGoToLastPage is still true.
    return page && layout.spreadStart(*page) + layout.columns() < m_view.pageCount();
}

bool PageNavigator::canGoToPreviousPage() const
{
    const std::optional<int> page = m_view.currentPage();
    return page && m_view.layout().spreadStart(*page) > 0;
}

void PageNavigator::goBack() { stepHistory(&PageHistory::back); }

void PageNavigator::goForward() { stepHistory(&PageHistory::forward); }

void PageNavigator::stepHistory(HistoryStep step)
{
    auto here = currentDestination();
    if (!here)
        return;
    // The step is given the place being left; recording it in jumpTo as well would treat the step
    // as a new jump.
    if (auto target = (m_history.*step)(*here))
        jumpTo(*target, false);
}

void PageNavigator::goToSelection(const std::vector<PageSelectionRect>& rects)
{
    if (rects.empty())
        return;
    const PageSelectionRect& first = rects.front();
    if (first.pageIndex < 0 || first.pageIndex >= m_view.pageCount())
        return;
    recordCurrent();
    m_view.scrollToPageRect(first.pageIndex, first.rect, PageView::RectPlacement::upperPart);
}

void PageNavigator::goToLink(const PdfLink& link)
{
    // Only the upper bound is tested here; a negative page is turned away by jumpTo or goToPage.
    if (!link.isInternal() || link.targetPage >= m_view.pageCount())
        return;
    if (link.targetPoint)
        goToDestination(PageDestination{link.targetPage, *link.targetPoint});
    else
        goToPage(link.targetPage);
}

} // namespace davu
