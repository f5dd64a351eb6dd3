#pragma once

#include <QRectF>
#include <vector>

namespace davu::SnapGuides {

// One guide line drawn while a drag snaps.
struct Guide {
    bool vertical = false; // constant x when true
    double pos = 0;
    double from = 0;
    double to = 0;
    bool pageCenter = false;
    bool operator==(const Guide&) const = default;
};

struct Result {
    double dx = 0;
    double dy = 0;
    std::vector<Guide> guides; // at most two, the vertical one first
    bool operator==(const Result&) const = default;
};

// Offset that snaps moving to the page centre lines or to the edges and
// centres of others (canvas coordinates from the page's top-left, y down).
Result snap(const std::vector<QRectF>& others, const QRectF& moving, double pageWidth, double pageHeight,
            double threshold);

} // namespace davu::SnapGuides
