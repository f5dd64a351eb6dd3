#include "platform/gui/PageGeometry.h"

#include <cmath>

namespace davu {

int PageGeometry::normalisedRotation(int degrees)
{
    const int quarter = static_cast<int>(std::lround(degrees / 90.0));
    return ((quarter % 4) + 4) % 4 * 90;
}

bool PageGeometry::turned() const
{
    const int r = normalisedRotation(rotation);
    return r == 90 || r == 270;
}

QSizeF PageGeometry::displayedSize() const
{
    const QSizeF s(std::abs(box.width()), std::abs(box.height()));
    return turned() ? s.transposed() : s;
}

QTransform PageGeometry::pageToDisplayed() const
{
    const QRectF b = box.normalized();
    const double x0 = b.left(), y0 = b.top(), w = b.width(), h = b.height();
    // First flip to y down with the box's top left at the origin, then turn
    // clockwise and move the turned box back to the origin.
    switch (normalisedRotation(rotation)) {
    case 90:
        return QTransform(0, 1, 1, 0, -y0, -x0);
    case 180:
        return QTransform(-1, 0, 0, 1, w + x0, -y0);
    case 270:
        return QTransform(0, -1, -1, 0, y0 + h, w + x0);
    default:
        return QTransform(1, 0, 0, -1, -x0, y0 + h);
    }
}

} // namespace davu
