// Laying the pages out for the viewport: the scroll bars, decided with the
// room they take, and their ranges.
#include "platform/ui/PageView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace davu {

// The layout and the scroll bars are decided in one go, with the room each
// bar takes counted in. Left to themselves, the bars follow their ranges a
// turn of the event loop later, and under a fitted width a bar that appears
// narrows the pages enough that they no longer need it: it went and came
// back forever. Here a bar a pass found needed stays for the passes after
// it, so the decision settles in at most three.
PageView::Arrangement PageView::arranged(Fit fit) const
{
    const QSize whole = contentsRect().size().shrunkBy(viewportMargins());
    const QSize room = scrollBarRoom();
    Arrangement arrangement;
    for (;;) {
        const QSize vp(std::max(0, whole.width() - (arrangement.vertical ? room.width() : 0)),
                       std::max(0, whole.height() - (arrangement.horizontal ? room.height() : 0)));
        PageLayout::Params params;
        params.mode = m_mode;
        params.direction = m_direction;
        params.scale = fitScale(fit, vp).value_or(m_scale);
        params.viewport = vp;
        arrangement.layout = PageLayout(m_geometry, params);
        const QSizeF doc = arrangement.layout.documentSize();
        const bool horizontal = contentPixels(doc.width()) > vp.width();
        const bool vertical = contentPixels(doc.height()) > vp.height();
        if ((!horizontal || arrangement.horizontal) && (!vertical || arrangement.vertical))
            return arrangement;
        arrangement.horizontal = arrangement.horizontal || horizontal;
        arrangement.vertical = arrangement.vertical || vertical;
    }
}

void PageView::arrange()
{
    const Arrangement arrangement = arranged(m_autoScales ? Fit::width : Fit::none);
    m_layout = arrangement.layout;
    if (m_autoScales) {
        // The fit wins over limits set for an earlier width: a narrower
        // window would otherwise keep the old, wider scale.
        m_scale = m_layout.params().scale;
        m_minScale = std::min(m_minScale, m_scale);
        m_maxScale = std::max(m_maxScale, m_scale);
    }
    // Shown or hidden at once, as decided: the viewport this resizes was
    // laid out for above.
    const auto policy = [](bool shown) { return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; };
    if (horizontalScrollBarPolicy() != policy(arrangement.horizontal))
        setHorizontalScrollBarPolicy(policy(arrangement.horizontal));
    if (verticalScrollBarPolicy() != policy(arrangement.vertical))
        setVerticalScrollBarPolicy(policy(arrangement.vertical));
    // Qt lays out a hidden view's bars only once it shows; its viewport
    // takes the size laid out for now, for what is asked of it meanwhile.
    if (viewport()->size() != m_layout.params().viewport.toSize()) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
    }
}

// What each scroll bar takes from the viewport while shown (width of the
// vertical, height of the horizontal), as QAbstractScrollArea lays out a view
// without frame or corner widget: its size hint, or nothing where the style
// lays bars over the content.
QSize PageView::scrollBarRoom() const
{
    QStyleOption option;
    option.initFrom(this);
    const auto room = [&](const QScrollBar* bar, int extent) {
        return bar->style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, &option, bar) == 0 ? extent : 0;
    };
    return {room(verticalScrollBar(), verticalScrollBar()->sizeHint().width()),
            room(horizontalScrollBar(), horizontalScrollBar()->sizeHint().height())};
}

// Whole pixels of content: a page fitted to the width is that width within
// a rounding error, which must not count as a pixel to scroll.
int PageView::contentPixels(double length)
{
    return static_cast<int>(std::ceil(length - 1e-6));
}

void PageView::updateScrollBars()
{
    const QSizeF doc = m_layout.documentSize();
    const QSizeF vp = m_layout.params().viewport;
    ++m_programmaticScroll;
    horizontalScrollBar()->setRange(0, std::max(0, contentPixels(doc.width()) - int(vp.width())));
    verticalScrollBar()->setRange(0, std::max(0, contentPixels(doc.height()) - int(vp.height())));
    horizontalScrollBar()->setPageStep(int(vp.width()));
    verticalScrollBar()->setPageStep(int(vp.height()));
    --m_programmaticScroll;
}

} // namespace davu
