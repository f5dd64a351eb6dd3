#pragma once

#include <QPointF>

namespace davu {

// Where a GoTo action or destination leads: a page and a point on it in page space.
struct PdfDestination {
    int pageIndex = -1;
    QPointF point;
    bool operator==(const PdfDestination&) const = default;
};

} // namespace davu
