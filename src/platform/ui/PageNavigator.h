#pragma once
// Page-to-page navigation of a page view: jumps to pages, places, links and
// search hits, and the back and forward history they leave. The view it
// belongs to does the scrolling and still emits the signals.
#include "platform/pdf/PdfLink.h"
#include "platform/ui/PageDestination.h"
#include "platform/ui/PageHistory.h"
#include "platform/ui/PageSelectionRect.h"

#include <QRectF>
#include <optional>
#include <vector>

namespace davu {

class PageView;

class PageNavigator {
public:
    explicit PageNavigator(PageView& view);
    PageNavigator(const PageNavigator&) = delete;
    PageNavigator& operator=(const PageNavigator&) = delete;

    // Each jump records the place it leaves for goBack; a page outside the
    // document is ignored.
    void goToPage(int page);
    void goToRect(int page, const QRectF& pageRect);
    void goToDestination(const PageDestination& destination);
    void goToFirstPage();
    void goToLastPage();
    void goToNextPage();
    void goToPreviousPage();
    bool canGoToFirstPage() const;
    bool canGoToLastPage() const;
    bool canGoToNextPage() const;
    bool canGoToPreviousPage() const;
    void goBack();
    void goForward();
    bool canGoBack() const { return m_history.canGoBack(); }
    bool canGoForward() const { return m_history.canGoForward(); }
    // The current page and the page point at the view's top left.
    std::optional<PageDestination> currentDestination() const;

    // Shows the first of the rectangles (a search hit), in the view's upper
    // part when it was out of view.
    void goToSelection(const std::vector<PageSelectionRect>& rects);
    // Shows an internal link's target: its point at the top left when the
    // destination names one, else the top of its page.
    void goToLink(const PdfLink& link);

    // The view empties it when it is given a new source.
    void clearHistory() { m_history.clear(); }

private:
    using HistoryStep = std::optional<PageDestination> (PageHistory::*)(const PageDestination&);
    void jumpTo(const PageDestination& destination, bool record);
    // Back or forward from where the view is; nothing recorded.
    void stepHistory(HistoryStep step);
    void recordCurrent();

    PageView& m_view;
    PageHistory m_history;
};

} // namespace davu
