/*
 * Works out where a page shows an annotation's drawing and how far the page turns it. The NoRotate
 * bit decides both: without it the drawing turns with the page, with it the drawing hangs upright
 * from the rectangle's corner. Page space runs y up, so the largest y, QRectF's bottom(), is the
 * top edge.
 */
#include "interchange/ShownPlacement.h"

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <QTransform>

namespace davu::ShownPlacement {

namespace {

constexpr qint64 noRotateFlag = 16;

} // namespace

bool staysUpright(const PdfAnnotation& annotation)
{
    const qint64 flags = PdfObject::annotationDictionary(annotation).get(u"F").toInteger().value_or(0);
    return (flags & noRotateFlag) != 0;
}

int turnOf(const PdfAnnotation& annotation, const PdfPage& page)
{
    if (page.isNull() || staysUpright(annotation))
        return 0;
    return page.rotation();
}

QRectF uprightFromCorner(const QRectF& rect, const QSizeF& shown, const PdfPage& page)
{
    const QTransform toShown = page.isNull() ? QTransform() : page.displayTransform(PdfBox::Crop);
    // Without a usable transform the box hangs from the same corner in page space, as on an
    // unturned page.
    if (!toShown.isInvertible())
        return QRectF(rect.left(), rect.bottom() - shown.height(), shown.width(), shown.height());
    // Display space runs y up, so the box hangs below the corner.
    const QPointF corner = toShown.map(QPointF(rect.left(), rect.bottom()));
    return toShown.inverted().mapRect(QRectF(corner.x(), corner.y() - shown.height(), shown.width(), shown.height()));
}

QRectF shownAbout(const QPointF& centre, const QSizeF& shown, int turn)
{
    // Turn 90, centre (50, 50) and 100 by 20 shown give a page rectangle 20 wide and 100 high from
    // (40, 0).
    const bool across = turn == 90 || turn == 270;
    const double w = across ? shown.height() : shown.width();
    const double h = across ? shown.width() : shown.height();
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

QRectF placedRect(const PdfAnnotation& annotation, const PdfPage& page)
{
    const QRectF rect = annotation.bounds();
    if (page.isNull() || page.rotation() == 0 || !staysUpright(annotation))
        return rect;
    return uprightFromCorner(rect, rect.size(), page);
}

} // namespace davu::ShownPlacement
