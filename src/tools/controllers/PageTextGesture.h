#pragma once

#include "platform/pdf/PdfLink.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"

#include <QPointF>
#include <QPointer>
#include <optional>

namespace davu {

// What the pointer does on the pages where no tool claims the press: a drag
// selects text from the press to the pointer (across pages too), a double
// click selects a word, a triple click a line, Shift extends the selection;
// a single click on one of the document's own links reports that link.
// Points are in the page view's coordinates.
class PageTextGesture {
public:
    explicit PageTextGesture(PageView* view = nullptr) : m_view(view) {}
    void setView(PageView* view) { m_view = view; }

    bool active() const { return m_active; }
    void press(const QPointF& viewPoint, int clickCount, bool shift);
    void drag(const QPointF& viewPoint);
    // Ends the gesture; the link under a plain click, if there was one.
    std::optional<PdfLink> release(const QPointF& viewPoint);
    void cancel() { m_active = false; }

private:
    struct Place {
        int page = 0;
        int index = 0;
        PdfPage handle; // keeps the page's extracted text alive through the gesture
    };
    std::optional<Place> placeAt(const QPointF& viewPoint) const;
    void selectBetween(const Place& from, const Place& to);

    QPointer<PageView> m_view;
    bool m_active = false;
    bool m_dragged = false;
    int m_clicks = 0;
    QPointF m_down;
    std::optional<Place> m_anchor;
    std::optional<PdfLink> m_pressedLink;
};

} // namespace davu
