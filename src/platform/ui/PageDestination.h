#pragma once

#include <QPointF>

namespace davu {

// A place in a document: a page index and a point in that page's space that
// should come to the top left of the view.
struct PageDestination {
    int pageIndex = 0;
    QPointF point;

    bool operator==(const PageDestination&) const = default;
};

} // namespace davu
