#pragma once
// Where, and which way up, a page shows an annotation's own drawing, as
// readers place it: turned with the page, or, for one marked NoRotate,
// upright from its rectangle's top-left corner in the page's own space.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace davu {

class PdfAnnotation;
class PdfPage;

namespace ShownPlacement {

// How far the page turns what is drawn on it, clockwise as shown: 0, 90,
// 180 or 270 (0 without a page); 0 too for an annotation that stays upright.
int turnOf(const PdfAnnotation& annotation, const PdfPage& page);
// Whether the annotation stays upright however its page turns (NoRotate).
bool staysUpright(const PdfAnnotation& annotation);
// The page-space rectangle that `page` shows as an upright box of `shown`
// (width across the screen) hanging from `rect`'s top-left corner in the
// page's own space; `rect` itself without a page.
QRectF uprightFromCorner(const QRectF& rect, const QSizeF& shown, const PdfPage& page);
// The page-space rectangle centred on `centre` that a page turned by `turn`
// shows as a box of `shown` (width across the screen).
QRectF shownAbout(const QPointF& centre, const QSizeF& shown, int turn);
// Where the annotation's drawing lies in page space as the page shows it:
// its rectangle, or, when it stays upright on a turned page, the upright box
// of its rectangle's size from its corner.
QRectF placedRect(const PdfAnnotation& annotation, const PdfPage& page);

} // namespace ShownPlacement
} // namespace davu
