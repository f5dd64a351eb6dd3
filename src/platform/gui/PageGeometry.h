#pragma once

#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace davu {

// What the page view needs to know about one page: the displayed box (the
// crop box) in page space, y up, origin wherever the file puts it, and the
// clockwise quarter turn the page is shown with.
struct PageGeometry {
    QRectF box;
    int rotation = 0;

    bool operator==(const PageGeometry&) const = default;

    // 0, 90, 180 or 270 whatever the stored value was (-90 → 270, 45 → 0).
    static int normalisedRotation(int degrees);

    // True when width and height trade places on screen.
    bool turned() const;

    // Size of the box as shown, in points.
    QSizeF displayedSize() const;

    // Page space → displayed box in points: origin at the top left of the
    // page as shown, y down. Affine, so it holds far outside the box too.
    QTransform pageToDisplayed() const;
};

} // namespace davu
