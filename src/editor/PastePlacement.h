#pragma once
// Where pasted and duplicated annotations land: a step down and to the right
// as the user sees the page, kept on the page, cascading while the same
// clipboard contents are pasted onto their own page again.
#include <QPointF>
#include <QRectF>

namespace davu::PastePlacement {

// The page-space offset that moves something distance points down and to
// the right on screen on a page shown with rotation (any multiple of 90,
// negative or beyond 360 too).
QPointF screenDownRight(double distance, int rotation);

// The offset changed so the group moved by it lies on the page: an edge
// that would leave the page is put onto the page's edge; a group larger than
// the page goes onto its minimum edge. An empty page changes nothing.
QPointF keepOnPage(const QRectF& group, QPointF offset, const QRectF& page);

// How often the current clipboard contents were pasted onto their own page.
struct Cascade {
    qint64 changeCount = -1;
    qint64 step = 0;

    // The distance of the next paste for the clipboard's change count, and
    // the cascade advanced to it.
    double advance(qint64 clipboardChangeCount, double spacing = 16);
};

} // namespace davu::PastePlacement
