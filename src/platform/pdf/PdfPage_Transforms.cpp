// The page's transforms to the views' coordinates: apart from the rest of
// the page, so a program that only copies pages links no drawing code.
#include <QTransform>

#include "PdfPage.h"

namespace davu {

QTransform PdfPage::viewTransform(PdfBox box) const
{
    const QRectF b = bounds(box);
    const double w = b.width(), h = b.height();
    const QTransform flip(1, 0, 0, -1, -b.left(), b.bottom());
    switch (rotation()) {
    case 90: return flip * QTransform(0, 1, -1, 0, h, 0);
    case 180: return flip * QTransform(-1, 0, 0, -1, w, h);
    case 270: return flip * QTransform(0, -1, 1, 0, 0, w);
    default: return flip;
    }
}

QTransform PdfPage::displayTransform(PdfBox box) const
{
    return viewTransform(box) * QTransform(1, 0, 0, -1, 0, displaySize(box).height());
}

} // namespace davu
