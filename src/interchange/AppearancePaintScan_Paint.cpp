#include "interchange/AppearancePaintScan.h"

#include <algorithm>
#include <cmath>

#include "interchange/AppearanceCurveStroke.h"
#include "interchange/AppearanceFillRows.h"
#include "interchange/AppearanceNumbers.h"

namespace davu {

using AppearanceNumbers::cross;
using AppearanceNumbers::nice;
using AppearanceNumbers::slantedMargin;

namespace {

using Subpath = AppearancePaintScan::Subpath;
using Segment = AppearancePaintScan::Segment;

// The box of points, sides included (QRectF leaves out a rectangle of no
// size when uniting).
struct Box {
    double left, top, right, bottom;
    explicit Box(const QPointF& p) : left(p.x()), top(p.y()), right(p.x()), bottom(p.y()) {}
    void add(const QPointF& p)
    {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    void add(const Box& b)
    {
        add(QPointF(b.left, b.top));
        add(QPointF(b.right, b.bottom));
    }
    bool meets(const Box& b) const { return left <= b.right && b.left <= right && top <= b.bottom && b.top <= bottom; }
};

// A subpath's points and control points.
Box boxOf(const Subpath& sub)
{
    Box box(sub.start);
    for (const Segment& s : sub.segments) {
        box.add(s.to);
        if (s.curved) {
            box.add(s.control1);
            box.add(s.control2);
        }
    }
    return box;
}

// Whether every corner of `polygon` lies inside each convex polygon of
// `clips` (their sides or inside).
bool insideAll(const std::vector<std::vector<QPointF>>& clips, const AppearanceCoverage::Polygon& polygon)
{
    for (const std::vector<QPointF>& clip : clips) {
        double area = 0;
        for (size_t i = 0; i < clip.size(); ++i)
            area += cross(clip[i], clip[(i + 1) % clip.size()]);
        if (area == 0)
            return false;
        for (const QPointF& p : polygon.corners)
            for (size_t i = 0; i < clip.size(); ++i)
                if (cross(clip[(i + 1) % clip.size()] - clip[i], p - clip[i]) * area < 0)
                    return false;
    }
    return true;
}

} // namespace

void AppearancePaintScan::keep(AppearanceCoverage::Polygon polygon)
{
    if (insideAll(m_formClips, polygon))
        m_painted.push_back(std::move(polygon));
}

AppearanceCoverage::Polygon AppearancePaintScan::mapped(const std::vector<QPointF>& points) const
{
    const QTransform toPixels = m_reader.ctm() * m_toPixels;
    AppearanceCoverage::Polygon out;
    out.exact = m_exactFrame && nice(m_reader.ctm()) && nice(toPixels);
    out.corners.reserve(points.size());
    for (const QPointF& p : points) {
        out.exact = out.exact && nice(p);
        out.corners.push_back(toPixels.map(p));
    }
    return out;
}

// The corners of a closed subpath make a convex polygon that its fill
// covers whole when every curve bulges outward: both control points on the
// outer side of the chord between its ends.
void AppearancePaintScan::addFills(bool evenOdd)
{
    bool left = false; // a subpath not counted alone
    std::vector<Box> hulls;
    for (const Subpath& sub : m_path)
        hulls.push_back(boxOf(sub));
    for (size_t k = 0; k < m_path.size(); ++k) {
        // Another subpath reaching into this one (or touching it) may cut a
        // hole in it.
        bool alone = true;
        for (size_t j = 0; j < hulls.size() && alone; ++j)
            if (j != k && hulls[j].meets(hulls[k]))
                alone = false;
        if (!alone) {
            left = true;
            continue;
        }
        std::vector<QPointF> corners{m_path[k].start};
        for (const Segment& s : m_path[k].segments)
            if (s.to != corners.back())
                corners.push_back(s.to);
        if (corners.size() > 1 && corners.back() == corners.front())
            corners.pop_back();
        if (corners.size() < 3)
            continue;
        const size_t n = corners.size();
        double turning = 0;
        int sign = 0;
        bool convex = true;
        for (size_t i = 0; i < n && convex; ++i) {
            const QPointF e1 = corners[(i + 1) % n] - corners[i];
            const QPointF e2 = corners[(i + 2) % n] - corners[(i + 1) % n];
            const double c = cross(e1, e2);
            if (c != 0) {
                const int s = c > 0 ? 1 : -1;
                convex = sign == 0 || s == sign;
                sign = s;
            }
            turning += std::atan2(c, e1.x() * e2.x() + e1.y() * e2.y());
        }
        // One turn exactly: a star drawn with convex turns goes round twice.
        if (!convex || sign == 0 || std::abs(std::abs(turning) - 2 * M_PI) > 1e-6) {
            left = true;
            continue;
        }
        for (const Segment& s : m_path[k].segments) {
            if (!s.curved)
                continue;
            const QPointF chord = s.to - s.from;
            if (sign * cross(chord, s.control1 - s.from) > 0 || sign * cross(chord, s.control2 - s.from) > 0)
                convex = false;
        }
        if (convex)
            keep(mapped(corners));
        else
            left = true;
    }
    if (!left)
        return;
    // The rest by the fill rule, row by row, when asked for.
    const QTransform toPixels = m_reader.ctm() * m_toPixels;
    const bool exactFrame = m_exactFrame && nice(m_reader.ctm()) && nice(toPixels);
    std::vector<AppearanceFillRows::Edge> edges;
    for (const Subpath& sub : m_path) {
        std::vector<Segment> segments = sub.segments;
        if (!segments.empty() && segments.back().to != sub.start)
            segments.push_back(Segment{segments.back().to, sub.start});
        for (const Segment& s : segments)
            edges.push_back({toPixels.map(s.from), toPixels.map(s.to), s.curved, toPixels.map(s.control1),
                             toPixels.map(s.control2), exactFrame && nice(s.from) && nice(s.to)});
    }
    if (edges.size() > AppearanceFillRows::mostEdges)
        return;
    m_deferred.push_back([edges = std::move(edges), evenOdd, clips = m_formClips] {
        std::vector<AppearanceCoverage::Polygon> rows = AppearanceFillRows::rows(edges, evenOdd);
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&clips](const AppearanceCoverage::Polygon& p) { return !insideAll(clips, p); }),
                   rows.end());
        return rows;
    });
}

// What the path may paint, stroke included, into the box of all that was
// painted: its points and control points, with the slanted sides' margin;
// a stroke widened by as far as its joins and caps may reach, and a pixel
// more (a line of no width is drawn a pixel wide).
void AppearancePaintScan::addInk(bool fill, bool stroke)
{
    if (!fill && !stroke)
        return;
    if (m_path.empty())
        return;
    Box all = boxOf(m_path.front());
    for (const Subpath& sub : m_path)
        all.add(boxOf(sub));
    QRectF box(QPointF(all.left, all.top), QPointF(all.right, all.bottom));
    if (stroke) {
        const double reach = std::abs(state().lineWidth) / 2 * std::max(state().miterLimit, 1.5);
        if (!std::isfinite(reach)) {
            m_unbounded = true;
            return;
        }
        box.adjust(-reach, -reach, reach, reach);
    }
    QRectF pixels = (m_reader.ctm() * m_toPixels).mapRect(box);
    const double grow = stroke ? 1 : slantedMargin;
    pixels.adjust(-grow, -grow, grow, grow);
    if (!std::isfinite(pixels.left()) || !std::isfinite(pixels.right()) || !std::isfinite(pixels.top())
        || !std::isfinite(pixels.bottom())) {
        m_unbounded = true;
        return;
    }
    m_inked = m_inked.isNull() ? pixels : m_inked.united(pixels);
}

// Each straight segment, stroked, covers the rectangle of the line width
// along it; caps and joins only add to that.
void AppearancePaintScan::addStrokes()
{
    const double half = state().lineWidth / 2;
    for (const Subpath& sub : m_path) {
        std::vector<Segment> segments = sub.segments;
        if (sub.closed && !segments.empty() && segments.back().to != sub.start)
            segments.push_back(Segment{segments.back().to, sub.start});
        for (const Segment& s : segments) {
            if (s.curved) {
                addCurveStroke(s, half);
                continue;
            }
            const QPointF d = s.to - s.from;
            const double length = std::hypot(d.x(), d.y());
            if (!(length > 0))
                continue;
            const QPointF n(-d.y() / length * half, d.x() / length * half);
            keep(mapped({s.from + n, s.to + n, s.to - n, s.from - n}));
        }
    }
}

// A stroked curve's pieces (AppearanceCurveStroke), worked out only when asked for.
// A stroke with round or mitred joins covers all within half the line
// width of the renderer's path; a bevelled one may cut the corners of the
// renderer's own chords, so it counts nothing.
void AppearancePaintScan::addCurveStroke(const Segment& curve, double half)
{
    if (state().lineJoin == 2)
        return;
    const QTransform toPixels = m_reader.ctm() * m_toPixels;
    m_deferred.push_back([curve, half, toPixels, clips = m_formClips] {
        std::vector<AppearanceCoverage::Polygon> pieces =
            AppearanceCurveStroke::pieces(curve.from, curve.control1, curve.control2, curve.to, half, toPixels);
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                    [&clips](const AppearanceCoverage::Polygon& p) { return !insideAll(clips, p); }),
                     pieces.end());
        return pieces;
    });
}

void AppearancePaintScan::paint(bool fill, bool stroke, bool closeLast, bool evenOdd)
{
    if (closeLast)
        if (Subpath* sub = open(); sub && !sub->segments.empty())
            sub->closed = true;
    addInk(fill, stroke);
    const bool fillCertain = state().fillOpaque && !state().fillPattern;
    const bool strokeCertain = state().strokeOpaque && !state().strokePattern;
    // A path both filled and stroked is painted as a knockout group when
    // either is translucent: the stroke takes the place of the fill under
    // it, and the group's alpha may come out short of full.
    if (!state().clipped && (!fill || !stroke || (fillCertain && strokeCertain))) {
        if (fill && fillCertain)
            addFills(evenOdd);
        if (stroke && strokeCertain && !state().dashed && state().lineWidth > 0)
            addStrokes();
    }
    m_path.clear();
    if (m_clipPending)
        state().clipped = true;
    m_clipPending = false;
}

} // namespace davu
