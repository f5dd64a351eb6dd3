/*
 * Geometry for measurements: self-intersection of polygons, distances, hit testing and a transform
 * sampled from a point conversion. Hit testing tries the cheap, precise targets first, the edges,
 * then the inside of an area, and last the label badge.
 */
#include "render/MeasureMath.h"

#include "model/ModelHelpers.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace davu {

namespace {

double length(const QPointF& v) { return std::hypot(v.x(), v.y()); }
double cross(const QPointF& a, const QPointF& b) { return a.x() * b.y() - a.y() * b.x(); }
double dot(const QPointF& a, const QPointF& b) { return a.x() * b.x() + a.y() * b.y(); }

} // namespace

// Compares each pair of edges that share no vertex, including the closing edge. A triangle has no
// such pair, hence the minimum of four points.
bool polygonSelfIntersects(const std::vector<QPointF>& v)
{
    const size_t n = v.size();
    if (n < 4)
        return false;
    auto side = [](const QPointF& a, const QPointF& b, const QPointF& p) {
        const double c = cross(b - a, p - a);
        return c > 0 ? 1 : c < 0 ? -1 : 0;
    };
    auto crosses = [&](const QPointF& a1, const QPointF& a2, const QPointF& b1, const QPointF& b2) {
        const int s1 = side(b1, b2, a1), s2 = side(b1, b2, a2);
        const int s3 = side(a1, a2, b1), s4 = side(a1, a2, b2);
        // Only a proper crossing counts: an end point lying exactly on the other edge's line gives
        // side 0, so touching and collinear edges are not reported.
        return s1 != 0 && s2 != 0 && s3 != 0 && s4 != 0 && s1 != s2 && s3 != s4;
    };
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // the first and the closing edge share the first vertex
            if (crosses(v[i], v[i + 1], v[j], v[(j + 1) % n]))
                return true;
        }
    }
    return false;
}

namespace MeasureMath {

double pointsPerUnit(MeasureUnit unit) { return davu::pointsPerUnit(unit); } // the model's table


double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = dot(ab, ab);
    if (len2 <= 0)
        return length(p - a);
    // Clamping holds the nearest point on the segment: for (0,0) to (10,0) and p = (13,4), 1.3
    // becomes 1 and the distance is 5.
    const double t = std::clamp(dot(p - a, ab) / len2, 0.0, 1.0);
    return length(p - (a + ab * t));
}

bool pointInPolygon(const std::vector<QPointF>& v, const QPointF& p)
{
    if (v.size() < 3)
        return false;
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const QPointF& vi = v[i];
        const QPointF& vj = v[j];
        // Counts edges crossed by a ray towards larger x. The half-open y test counts a shared
        // vertex once and skips horizontal edges, so the division never meets zero.
        if ((p.y() < vi.y()) != (p.y() < vj.y()) &&
            p.x() < vi.x() + (p.y() - vi.y()) * (vj.x() - vi.x()) / (vj.y() - vi.y()))
            inside = !inside;
    }
    return inside;
}

bool hitTest(const MeasureAnnotation& m, const QPointF& p, double tolerance)
{
    const auto& v = m.vertices;
    if (v.size() < 2)
        return false;
    for (size_t i = 0; i + 1 < v.size(); ++i)
        if (distanceToSegment(p, v[i], v[i + 1]) <= tolerance)
            return true;
    // With two vertices the closing edge would repeat the one already tested.
    if (m.isClosed && v.size() > 2 && distanceToSegment(p, v.back(), v.front()) <= tolerance)
        return true;
    if (m.kind == MeasureKind::area && pointInPolygon(v, p))
        return true;
    const bool labelCounts = m.kind == MeasureKind::area || m.kind == MeasureKind::angle ||
                             (m.kind == MeasureKind::perimeter && m.isClosed);
    if (!labelCounts)
        return false;
    const auto rect = labelRect(m);
    if (!rect)
        return false;
    // The badge takes its centre from the label rectangle but its size from the current text,
    // grown by half the tolerance on every side.
    const QSizeF size = labelSize(valueText(m), m.labelFontSize);
    const QPointF c = rect->center();
    const double g = tolerance / 2;
    const QRectF badge(c.x() - size.width() / 2 - g, c.y() - size.height() / 2 - g, size.width() + 2 * g,
                       size.height() + 2 * g);
    return p.x() >= badge.left() && p.x() <= badge.right() && p.y() >= badge.top() && p.y() <= badge.bottom();
}


QTransform pageToViewTransform(const std::function<QPointF(const QPointF&)>& convert)
{
    // Three probes fix the whole transform, provided convert is affine. The 1000-unit distance
    // shrinks the effect of any rounding in convert. If the origin lands on (0, 800) and (0, 1000)
    // on (0, -1200), y is scaled by -2 and shifted by 800.
    const QPointF o = convert(QPointF(0, 0));
    const QPointF x = convert(QPointF(1000, 0));
    const QPointF y = convert(QPointF(0, 1000));
    return QTransform((x - o).x() / 1000, (x - o).y() / 1000, (y - o).x() / 1000, (y - o).y() / 1000, o.x(), o.y());
}

} // namespace MeasureMath
} // namespace davu
