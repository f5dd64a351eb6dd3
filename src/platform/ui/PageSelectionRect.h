#pragma once

#include <QRectF>

namespace davu {

// A rectangle of the current selection, in page space.
struct PageSelectionRect {
    int pageIndex = 0;
    QRectF rect;

    bool operator==(const PageSelectionRect&) const = default;
};

} // namespace davu
