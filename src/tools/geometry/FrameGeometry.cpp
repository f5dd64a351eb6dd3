/*
 * Converts rectangles and steps between page space and the page as displayed. Each conversion
 * picks one of four cases by quarterTurns, and the cases of uprightRect and pageRectFromUpright
 * undo each other, so a change to one needs its counterpart.
 */
#include "tools/geometry/FrameGeometry.h"

#include "model/PointGeometry.h"

#include <algorithm>
#include <cmath>

namespace davu {

int quarterTurns(int rotation)
{
    // -90 rounds to -1 and wraps to 3; 45 is half a turn step and rounds up to 1.
    const long q = std::lround(rotation / 90.0) % 4;
    return int(q < 0 ? q + 4 : q);
}

std::pair<QRectF, bool> pointsBoundingRect(const std::vector<QPointF>& points)
{
    return {pointBox(points, 0), points.empty()};
}

QRectF uprightRect(int rotation, const QRectF& r, const QRectF& b)
{
    switch (quarterTurns(rotation)) {
    case 1: return {r.top() - b.top(), r.left() - b.left(), r.height(), r.width()};
    case 2: return {b.right() - r.right(), r.top() - b.top(), r.width(), r.height()};
    case 3: return {b.bottom() - r.bottom(), b.right() - r.right(), r.height(), r.width()};
    // With y up, bottom() is the visually highest edge: in a box from 0 to 800, a rectangle
    // spanning y 20 to 60 is shown 740 below the top.
    default: return {r.left() - b.left(), b.bottom() - r.bottom(), r.width(), r.height()};
    }
}

QRectF pageRectFromUpright(int rotation, const QRectF& u, const QRectF& b)
{
    switch (quarterTurns(rotation)) {
    case 1: return {b.left() + u.top(), b.top() + u.left(), u.height(), u.width()};
    case 2: return {b.right() - u.left() - u.width(), b.top() + u.top(), u.width(), u.height()};
    case 3: return {b.right() - u.top() - u.height(), b.bottom() - u.left() - u.width(), u.height(), u.width()};
    default: return {b.left() + u.left(), b.bottom() - u.top() - u.height(), u.width(), u.height()};
    }
}

// No page box is needed, because its offsets cancel out in a difference.
QPointF uprightDelta(int rotation, double dx, double dy)
{
    switch (quarterTurns(rotation)) {
    case 1: return {dy, dx};
    case 2: return {-dx, dy};
    case 3: return {-dy, -dx};
    default: return {dx, -dy};
    }
}

} // namespace davu
