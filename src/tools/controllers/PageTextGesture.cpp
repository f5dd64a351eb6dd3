/*
 * Selects page text with the mouse and reports a clicked link. press sets the anchor character and
 * remembers a link under the pointer, drag selects from the anchor to the current character and
 * drops the link, and release returns the link only after a plain click. The link is handed back
 * to the caller and not opened here.
 */
#include "tools/controllers/PageTextGesture.h"

#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"
#include "tools/controllers/GestureKit.h"

#include <algorithm>

namespace davu {

namespace {
// Pages a drag may span in one selection; the text of each is read on the spot.
constexpr int maxSelectedPages = 50;
} // namespace

// Gives nothing when there is no view, document, page or character at the point, so callers must
// test the result.
std::optional<PageTextGesture::Place> PageTextGesture::placeAt(const QPointF& viewPoint) const
{
    if (!m_view || m_view->document().isNull())
        return std::nullopt;
    const auto page = m_view->pageForPoint(viewPoint, true);
    if (!page)
        return std::nullopt;
    const PdfPage pdfPage = m_view->document().page(*page);
    const int index = pdfPage.characterIndexAt(m_view->convertPointToPage(*page, viewPoint));
    if (index < 0)
        return std::nullopt;
    return Place{*page, index, pdfPage};
}

// Accepts the ends in either order and includes both characters: 10 to 14 on one page is a length
// of 5.
void PageTextGesture::selectBetween(const Place& a, const Place& b)
{
    const PdfDocument document = m_view->document();
    const bool forward = a.page < b.page || (a.page == b.page && a.index <= b.index);
    const Place& from = forward ? a : b;
    const Place& to = forward ? b : a;
    if (from.page == to.page) {
        m_view->setTextSelection(document.page(from.page).selection(from.index, to.index - from.index + 1));
        return;
    }
    const int last = std::min(to.page, from.page + maxSelectedPages);
    PdfSelection selection;
    for (int page = from.page; page <= last; ++page) {
        const PdfPage p = document.page(page);
        // From character 30 on page 2 to character 9 on page 4, this takes page 2 from 30 on, all
        // of page 3, and characters 0 to 9 of page 4.
        const int start = page == from.page ? from.index : 0;
        const int end = page == to.page ? to.index + 1 : p.numberOfCharacters();
        selection.add(p.selection(start, end - start));
    }
    m_view->setTextSelection(selection);
}

void PageTextGesture::press(const QPointF& viewPoint, int clickCount, bool shift)
{
    m_active = m_view != nullptr;
    m_dragged = false;
    m_clicks = clickCount;
    m_down = viewPoint;
    m_pressedLink.reset();
    if (!m_active)
        return;
    const auto page = m_view->pageForPoint(viewPoint, false);
    if (page && clickCount == 1 && !shift)
        m_pressedLink = m_view->linkAt(*page, m_view->convertPointToPage(*page, viewPoint));
    const auto place = placeAt(viewPoint);
    // The anchor is kept, so further shift-clicks extend from the same character.
    if (shift && m_anchor && place && clickCount == 1) {
        selectBetween(*m_anchor, *place);
        return;
    }
    m_anchor = place;
    if (!place || clickCount == 1) {
        m_view->clearTextSelection();
        return;
    }
    const PdfPage pdfPage = m_view->document().page(place->page);
    // Two clicks take the word, and higher counts the line.
    m_view->setTextSelection(clickCount == 2 ? pdfPage.wordSelection(place->index)
                                             : pdfPage.lineSelection(place->index));
}

void PageTextGesture::drag(const QPointF& viewPoint)
{
    if (!m_active || !m_view)
        return;
    if (!m_dragged && !GestureKit::passedThreshold(m_down, viewPoint))
        return;
    m_dragged = true;
    // Once the press has become a drag, its release must not follow the link.
    m_pressedLink.reset();
    if (!m_anchor)
        m_anchor = placeAt(m_down);
    const auto place = placeAt(viewPoint);
    if (m_anchor && place)
        selectBetween(*m_anchor, *place);
}

std::optional<PdfLink> PageTextGesture::release(const QPointF& viewPoint)
{
    if (!m_active)
        return std::nullopt;
    // Cleared before the tests below, so drags after the release are ignored whatever the result.
    m_active = false;
    if (m_dragged || m_clicks != 1 || !m_pressedLink || !m_view)
        return std::nullopt;
    // The click must end on the link it began on.
    const auto page = m_view->pageForPoint(viewPoint, false);
    if (!page)
        return std::nullopt;
    const auto link = m_view->linkAt(*page, m_view->convertPointToPage(*page, viewPoint));
    if (!link || !(*link == *m_pressedLink))
        return std::nullopt;
    return link;
}

} // namespace davu
