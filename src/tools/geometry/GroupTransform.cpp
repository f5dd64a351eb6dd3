/*
 * Computes the offsets that align or evenly space a group of rectangles, and the fixed point for
 * resizing one. align and distribute turn the rectangles to screen axes with screenRect, work
 * there, and bring each offset back with toPage, so left and top mean what is seen on a rotated
 * page too. The input rectangles are not changed; the caller gets offsets to apply.
 */
#include "tools/geometry/GroupTransform.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace davu::GroupTransform {

namespace {

int reduced(int rotation)
{
    int r = rotation % 360;
    if (r < 0)
        r += 360;
    return r;
}

// Turns the axes without adding the page box's offset, so results may be negative. That is enough
// because only differences between positions are used.
QPointF toScreen(const QPointF& p, int r)
{
    switch (r) {
    case 90: return {p.y(), p.x()};
    case 180: return {-p.x(), p.y()};
    case 270: return {-p.y(), -p.x()};
    default: return {p.x(), -p.y()};
    }
}

// Rounding residue from the midpoint and gap divisions becomes exactly zero, so a rectangle
// already in place gets no tiny move; -0.0 becomes 0.0 as well.
double cleaned(double v) { return std::abs(v) < 0.0001 ? 0.0 : v; }

// The inverse of toScreen, usable on steps because neither adds an offset. At 90, a step of 5 to
// the right on screen is +5 in page y.
QPointF toPage(double du, double dv, int r)
{
    QPointF out;
    switch (r) {
    case 90: out = {dv, du}; break;
    case 180: out = {-du, dv}; break;
    case 270: out = {-dv, -du}; break;
    default: out = {du, -dv}; break;
    }
    return {cleaned(out.x()), cleaned(out.y())};
}

QRectF screenRect(const QRectF& rect, int r)
{
    const QPointF a = toScreen(rect.topLeft(), r);     // (minX, minY)
    const QPointF b = toScreen(rect.bottomRight(), r); // (maxX, maxY)
    // Turning can swap which corner is smaller, so the rectangle is rebuilt: at rotation 0, y from
    // 20 to 60 becomes v from -60 to -20, with top -60.
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y())};
}

} // namespace

std::optional<Align> alignFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 5)
        return std::nullopt;
    return Align(rawValue);
}

std::vector<QPointF> align(const std::vector<QRectF>& rects, Align alignment, int rotation)
{
    if (rects.empty())
        return {};
    const int r = reduced(rotation);
    std::vector<QRectF> screen;
    for (const QRectF& rect : rects)
        screen.push_back(screenRect(rect, r));
    // Seeding from the first element relies on the early return for an empty list.
    double minU = screen[0].left(), maxU = screen[0].right(), minV = screen[0].top(), maxV = screen[0].bottom();
    for (const QRectF& s : screen) {
        minU = std::min(minU, s.left());
        maxU = std::max(maxU, s.right());
        minV = std::min(minV, s.top());
        maxV = std::max(maxV, s.bottom());
    }
    const double midU = (minU + maxU) / 2, midV = (minV + maxV) / 2;
    std::vector<QPointF> out;
    for (const QRectF& s : screen) {
        double du = 0, dv = 0;
        switch (alignment) {
        // Lefts of 10 and 40 give minU = 10 and offsets 0 and -30.
        case Align::left: du = minU - s.left(); break;
        case Align::centerH: du = midU - (s.left() + s.right()) / 2; break;
        case Align::right: du = maxU - s.right(); break;
        case Align::top: dv = minV - s.top(); break;
        case Align::centerV: dv = midV - (s.top() + s.bottom()) / 2; break;
        case Align::bottom: dv = maxV - s.bottom(); break;
        }
        out.push_back(toPage(du, dv, r));
    }
    return out;
}

std::vector<QPointF> distribute(const std::vector<QRectF>& rects, bool horizontal, int rotation)
{
    const int r = reduced(rotation);
    const size_t count = rects.size();
    std::vector<double> lo(count), hi(count);
    for (size_t i = 0; i < count; ++i) {
        const QRectF s = screenRect(rects[i], r);
        lo[i] = horizontal ? s.left() : s.top();
        hi[i] = horizontal ? s.right() : s.bottom();
    }
    std::vector<double> along(count, 0.0);
    // With fewer than three rectangles there is none between the ends to move, so the offsets stay
    // zero. The check also keeps front() off an empty list and the divisor below above zero.
    if (count >= 3) {
        std::vector<size_t> order(count);
        std::iota(order.begin(), order.end(), 0);
        // lo + hi is twice the centre, so this orders by centre; equal centres keep their input
        // order.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return lo[a] + hi[a] < lo[b] + hi[b]; });
        const size_t first = order.front(), last = order.back();
        double total = 0;
        for (size_t i = 0; i < count; ++i)
            total += hi[i] - lo[i];
        // The first and last stay put and the rest share the free space. Spans 0-10, 20-40 and
        // 90-100 total 40, so the gap is (100 - 0 - 40) / 2 = 30 and the middle one moves by 20 to
        // start at 40. When the rectangles need more room than there is, the gap is negative and
        // they overlap evenly.
        const double gap = (hi[last] - lo[first] - total) / double(count - 1);
        double cursor = hi[first] + gap;
        for (size_t k = 1; k + 1 < count; ++k) {
            const size_t i = order[k];
            along[i] = cursor - lo[i];
            cursor += gap + (hi[i] - lo[i]);
        }
    }
    std::vector<QPointF> out;
    // along is indexed by input position, not sorted order, so the offsets line up with rects.
    for (size_t i = 0; i < count; ++i)
        out.push_back(horizontal ? toPage(along[i], 0, r) : toPage(0, along[i], r));
    return out;
}

// The anchor lies opposite the handle: the far corner for a corner handle, the middle of the far
// edge for a side handle. The rectangle is in page space with y up, so nw, at the largest y, is
// anchored at minY.
QPointF anchorPoint(EditFrameHandle handle, const QRectF& rect)
{
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    const double midX = rect.center().x(), midY = rect.center().y();
    switch (handle) {
    case EditFrameHandle::nw: return {maxX, minY};
    case EditFrameHandle::n: return {midX, minY};
    case EditFrameHandle::ne: return {minX, minY};
    case EditFrameHandle::e: return {minX, midY};
    case EditFrameHandle::se: return {minX, maxY};
    case EditFrameHandle::s: return {midX, maxY};
    case EditFrameHandle::sw: return {maxX, maxY};
    case EditFrameHandle::w: return {maxX, midY};
    }
    return rect.center();
}

} // namespace davu::GroupTransform
