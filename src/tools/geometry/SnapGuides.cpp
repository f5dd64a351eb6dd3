/*
 * Finds the small shift that lines a dragged rectangle up with the page centre or with other
 * rectangles. One template handles both axes: it is given the three lines (edge, middle, edge) of
 * a rectangle along that axis, and x and y are settled independently. The guides are built
 * afterwards from the shifted rectangle.
 */
#include "tools/geometry/SnapGuides.h"

#include <array>
#include <cmath>
#include <optional>

namespace davu::SnapGuides {

namespace {

struct AxisSnap {
    bool snapped = false;
    double delta = 0;
    double line = 0;
    std::optional<size_t> other; // none: the page centre
};

std::array<double, 3> xLines(const QRectF& r) { return {r.left(), r.center().x(), r.right()}; }
std::array<double, 3> yLines(const QRectF& r) { return {r.top(), r.center().y(), r.bottom()}; }

template <typename Lines>
AxisSnap snapAxis(const std::vector<QRectF>& others, const QRectF& moving, bool pageUsable, double pageMiddle,
                  double threshold, Lines lines)
{
    AxisSnap s;
    const auto mine = lines(moving);
    // The page centre attracts the middle line alone, whereas other rectangles are compared in all
    // nine line pairs. A distance equal to the threshold does not snap.
    if (pageUsable && std::abs(pageMiddle - mine[1]) < threshold) {
        s.snapped = true;
        s.delta = pageMiddle - mine[1];
        s.line = pageMiddle;
    }
    for (size_t i = 0; i < others.size(); ++i) {
        const auto theirs = lines(others[i]);
        for (double m : mine) {
            for (double c : theirs) {
                const double d = c - m;
                // A later candidate must be strictly nearer, so on a tie the page centre stays,
                // then the earlier rectangle. With a threshold of 6, a centre 4 away loses to an
                // edge 3 away.
                if (std::abs(d) < threshold && (!s.snapped || std::abs(d) < std::abs(s.delta))) {
                    s.snapped = true;
                    s.delta = d;
                    s.line = c;
                    s.other = i;
                }
            }
        }
    }
    return s;
}

} // namespace

Result snap(const std::vector<QRectF>& others, const QRectF& moving, double W, double H, double threshold)
{
    const bool pageUsable = W > 0 && H > 0;
    const AxisSnap x = snapAxis(others, moving, pageUsable, W / 2, threshold, xLines);
    const AxisSnap y = snapAxis(others, moving, pageUsable, H / 2, threshold, yLines);
    Result result;
    result.dx = x.snapped ? x.delta : 0;
    result.dy = y.snapped ? y.delta : 0;
    // Guides must end at the snapped position, so their extent is taken after both shifts are
    // applied.
    const QRectF moved = moving.translated(result.dx, result.dy);
    if (x.snapped) {
        if (x.other) {
            const QRectF& o = others[*x.other];
            result.guides.push_back({true, x.line, std::min(moved.top(), o.top()), std::max(moved.bottom(), o.bottom()),
                                     false});
        } else {
            result.guides.push_back({true, W / 2, 0, H, true});
        }
    }
    if (y.snapped) {
        if (y.other) {
            const QRectF& o = others[*y.other];
            result.guides.push_back({false, y.line, std::min(moved.left(), o.left()),
                                     std::max(moved.right(), o.right()), false});
        } else {
            result.guides.push_back({false, H / 2, 0, W, true});
        }
    }
    return result;
}

} // namespace davu::SnapGuides
