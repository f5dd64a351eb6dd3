/*
 * Computes where the handles of a selection frame sit, which of them show, and which one a point
 * hits. The free functions work from plain rectangles, sizes and angles and keep no state. Frame's
 * two hit tests read the centres already stored in the frame and share one search, runHitTest,
 * passing it different radii. Angles are in degrees; since y points down, a positive angle turns
 * clockwise on screen.
 */
#include "tools/geometry/SelectionHandleLayout.h"

#include "model/ModelHelpers.h"

#include <QLineF>
#include <cmath>
#include <functional>

namespace davu::SelectionHandleLayout {

namespace {

using HandleSet = SelectionPolicy::HandleSet;

// Turns p about c. With y down, (10, 0) turned by 90 about the origin becomes (0, 10), below the
// centre. The early return for 0 keeps unrotated coordinates free of rounding.
QPointF turned(const QPointF& p, const QPointF& c, double degrees)
{
    if (degrees == 0)
        return p;
    const double t = degrees * M_PI / 180.0;
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    return {c.x() + std::cos(t) * dx - std::sin(t) * dy, c.y() + std::sin(t) * dx + std::cos(t) * dy};
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Angles within 0.001 of zero become exactly 0, which also removes a negative zero, so rounding
// noise does not show up as a tiny rotation.
double normalised(double angle)
{
    const double a = degreesWithinHalfTurn(angle);
    return std::abs(a) < 0.001 ? 0 : a;
}

// Keeps the nearest candidate; on equal distances the first one met stays.
struct Best {
    Hit hit;
    bool found = false;
    void offer(const Hit& candidate, double d, double radius)
    {
        // The radius is inclusive: a point exactly at that distance still hits.
        if (d > radius)
            return;
        if (!found || d < hit.distance) {
            hit = candidate;
            hit.distance = d;
            found = true;
        }
    }
};

using RadiusFor = std::function<double(const QPointF&)>;

// The offering order settles ties: vertices, knob, frame handles, then plus signs. Distance comes
// first, though, so a plus sign 3 away beats a vertex 5 away when both are within their radius.
Hit runHitTest(const Frame& f, const QPointF& point, const RadiusFor& radiusFor, double knobRadius)
{
    Best best;
    for (size_t i = 0; i < f.vertexCenters.size(); ++i) {
        const QPointF& c = f.vertexCenters[i];
        best.offer({HitKind::vertex, EditFrameHandle::nw, qsizetype(i), 0}, distance(point, c), radiusFor(c));
    }
    if (f.hasKnob && f.knob)
        best.offer({HitKind::knob, EditFrameHandle::nw, -1, 0}, distance(point, *f.knob), knobRadius);
    for (EditFrameHandle h : allEditFrameHandles) {
        if (!f.visible.contains(h))
            continue;
        // A visible handle needs an entry in centers; without one it would be tested at (0, 0).
        const QPointF c = f.centers.value(h, QPointF());
        best.offer({HitKind::handle, h, -1, 0}, distance(point, c), radiusFor(c));
    }
    for (size_t i = 0; i < f.plusCenters.size(); ++i) {
        const QPointF& c = f.plusCenters[i];
        best.offer({HitKind::plus, EditFrameHandle::nw, qsizetype(i), 0}, distance(point, c), radiusFor(c));
    }
    return best.found ? best.hit : Hit{};
}

} // namespace

std::vector<EditFrameHandle> visibleHandles(HandleSet set, double width, double height)
{
    if (set != HandleSet::box8 && set != HandleSet::cornersLocked)
        return {};
    // Both sides must be short for the two-corner form. A 10 × 10 frame gets nw and se, while a 10
    // × 100 box8 frame keeps four corners and adds e and w.
    if (width < 20 && height < 20)
        return {EditFrameHandle::nw, EditFrameHandle::se};
    std::vector<EditFrameHandle> out;
    for (EditFrameHandle h : allEditFrameHandles) {
        switch (h) {
        case EditFrameHandle::nw:
        case EditFrameHandle::ne:
        case EditFrameHandle::se:
        case EditFrameHandle::sw:
            out.push_back(h);
            break;
        case EditFrameHandle::n:
        case EditFrameHandle::s:
            // These handles sit halfway along the horizontal edges, so the width decides whether
            // they fit between the corners; for e and w it is the height.
            if (set == HandleSet::box8 && width >= 40)
                out.push_back(h);
            break;
        case EditFrameHandle::e:
        case EditFrameHandle::w:
            if (set == HandleSet::box8 && height >= 40)
                out.push_back(h);
            break;
        }
    }
    return out;
}

// Picks the point on the unrotated rectangle, then turns it about the rectangle's centre.
// Coordinates a case leaves alone stay at the middle.
QPointF handlePoint(EditFrameHandle handle, const QRectF& rect, double rotationDeg)
{
    double x = rect.center().x();
    double y = rect.center().y();
    switch (handle) {
    case EditFrameHandle::nw: x = rect.left(); y = rect.top(); break;
    case EditFrameHandle::n: y = rect.top(); break;
    case EditFrameHandle::ne: x = rect.right(); y = rect.top(); break;
    case EditFrameHandle::e: x = rect.right(); break;
    case EditFrameHandle::se: x = rect.right(); y = rect.bottom(); break;
    case EditFrameHandle::s: y = rect.bottom(); break;
    case EditFrameHandle::sw: x = rect.left(); y = rect.bottom(); break;
    case EditFrameHandle::w: x = rect.left(); break;
    }
    return turned({x, y}, rect.center(), rotationDeg);
}

// Grows a short side equally both ways, so the centre stays put: a width from 0 to 4 with a
// minimum of 10 becomes −3 to 7. The growth is computed before the edges move because setLeft()
// already changes the width.
QRectF minimumSizeRect(const QRectF& rect, double minimumSide)
{
    QRectF r = rect.normalized();
    if (r.width() < minimumSide) {
        const double grow = (minimumSide - r.width()) / 2;
        r.setLeft(r.left() - grow);
        r.setRight(r.right() + grow);
    }
    if (r.height() < minimumSide) {
        const double grow = (minimumSide - r.height()) / 2;
        r.setTop(r.top() - grow);
        r.setBottom(r.bottom() + grow);
    }
    return r;
}

// Adds up how far a square of half side h around c sticks out past the four sides of v; 0 means it
// fits. With c.x = 5, h = 8 and v.left = 0, the left side contributes 3.
double knobOverflow(const QPointF& c, double h, const QRectF& v)
{
    return std::max(0.0, v.left() - (c.x() - h)) + std::max(0.0, (c.x() + h) - v.right()) +
           std::max(0.0, v.top() - (c.y() - h)) + std::max(0.0, (c.y() + h) - v.bottom());
}

std::vector<QPointF> edgeMidpoints(const std::vector<QPointF>& vertices, bool closed)
{
    const size_t count = vertices.size();
    if (count < 2)
        return {};
    // Two vertices have one edge even when closed; counting the way back would put a second
    // midpoint on the same spot.
    const size_t edges = (closed && count > 2) ? count : count - 1;
    std::vector<QPointF> out;
    out.reserve(edges);
    for (size_t i = 0; i < edges; ++i)
        out.push_back((vertices[i] + vertices[(i + 1) % count]) / 2.0);
    return out;
}

// Treats the handle as a direction, turns it back by the page's quarter turns and flips y to point
// up. On a page turned by 90, canvas n (0, −1) gives right = −1 and up = 0, hence w: the page's
// left edge is shown at the top.
EditFrameHandle pageHandle(EditFrameHandle canvasHandle, int rotation)
{
    int dx = 0, dy = 0;
    switch (canvasHandle) {
    case EditFrameHandle::nw: dx = -1; dy = -1; break;
    case EditFrameHandle::n: dy = -1; break;
    case EditFrameHandle::ne: dx = 1; dy = -1; break;
    case EditFrameHandle::e: dx = 1; break;
    case EditFrameHandle::se: dx = 1; dy = 1; break;
    case EditFrameHandle::s: dy = 1; break;
    case EditFrameHandle::sw: dx = -1; dy = 1; break;
    case EditFrameHandle::w: dx = -1; break;
    }
    // The remainder keeps its sign in C++, so 4 is added before the second one: −90 gives −1, then
    // 3.
    const int q = ((int(std::lround(rotation / 90.0)) % 4) + 4) % 4;
    int right = dx, up = -dy;
    switch (q) {
    case 1: right = dy; up = dx; break;
    case 2: right = -dx; up = dy; break;
    case 3: right = -dy; up = -dx; break;
    default: break;
    }
    if (up > 0)
        return right < 0 ? EditFrameHandle::nw : right == 0 ? EditFrameHandle::n : EditFrameHandle::ne;
    if (up < 0)
        return right < 0 ? EditFrameHandle::sw : right == 0 ? EditFrameHandle::s : EditFrameHandle::se;
    return right < 0 ? EditFrameHandle::w : EditFrameHandle::e;
}

// Fine steps always land on a multiple of 15: 50 becomes 45, not a right angle. Otherwise the
// angle is free except within 2 degrees of a right angle: 91 becomes 90, while 88 is exactly 2
// away and stays.
std::pair<double, bool> snapRotation(bool fineSteps, double angle)
{
    const double a = normalised(angle);
    if (fineSteps) {
        const double snapped = normalised(std::round(a / 15.0) * 15.0);
        return {snapped, std::fmod(snapped, 90.0) == 0};
    }
    const double s = std::round(a / 90.0) * 90.0;
    if (std::abs(a - s) < 2)
        return {normalised(s), true};
    return {a, false};
}

// A frame without height can be resized along its width alone, so nw on a 100 × 0 frame acts as w
// and n has no effect. Without width the same holds for n and s; without both, no handle remains.
std::optional<EditFrameHandle> effectiveHandle(std::optional<EditFrameHandle> handle, double width, double height)
{
    if (!handle)
        return std::nullopt;
    if (width > 0 && height > 0)
        return handle;
    if (width > 0) {
        switch (*handle) {
        case EditFrameHandle::nw:
        case EditFrameHandle::sw:
        case EditFrameHandle::w: return EditFrameHandle::w;
        case EditFrameHandle::ne:
        case EditFrameHandle::e:
        case EditFrameHandle::se: return EditFrameHandle::e;
        default: return std::nullopt;
        }
    }
    if (height > 0) {
        switch (*handle) {
        case EditFrameHandle::nw:
        case EditFrameHandle::n:
        case EditFrameHandle::ne: return EditFrameHandle::n;
        case EditFrameHandle::sw:
        case EditFrameHandle::s:
        case EditFrameHandle::se: return EditFrameHandle::s;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

Hit Frame::hitTest(const QPointF& point, double tolerance) const
{
    // The knob keeps a radius of at least 14, even with a smaller tolerance.
    return runHitTest(*this, point, [tolerance](const QPointF&) { return tolerance; },
                      std::max(tolerance, 14.0));
}

Hit Frame::hitTestNearBody(const QPointF& point, const std::optional<QRectF>& realRect, double tolerance) const
{
    if (!realRect)
        return hitTest(point, tolerance);
    const QRectF grown = minimumSizeRect(*realRect, std::max(tolerance, 0.0));
    // Turning the point back by the frame's angle lets it be compared with an upright rectangle.
    const QPointF local = turned(point, grown.center(), -rotationDeg);
    const bool inside = local.x() >= grown.left() && local.x() <= grown.right() && local.y() >= grown.top() &&
                        local.y() <= grown.bottom();
    if (!inside)
        return hitTest(point, tolerance);
    const QPointF middle = rect.center();
    // Inside the body a handle reaches at most half way to the middle, so a small selection can
    // still be grabbed there. With a tolerance of 22, a handle 20 from the middle gets a radius of
    // 10.
    return runHitTest(*this, point,
                      [tolerance, middle](const QPointF& c) { return std::min(tolerance, distance(c, middle) / 2); },
                      std::max(tolerance, 14.0));
}

// The four corners are included even when they are not visible; the edge handles are left out.
std::vector<QPointF> Frame::allPoints() const
{
    std::vector<QPointF> out;
    for (EditFrameHandle h : {EditFrameHandle::nw, EditFrameHandle::ne, EditFrameHandle::se, EditFrameHandle::sw})
        out.push_back(centers.value(h, QPointF()));
    if (hasKnob && knob)
        out.push_back(*knob);
    out.insert(out.end(), vertexCenters.begin(), vertexCenters.end());
    out.insert(out.end(), plusCenters.begin(), plusCenters.end());
    return out;
}

} // namespace davu::SelectionHandleLayout
