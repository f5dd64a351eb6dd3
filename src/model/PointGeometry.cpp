/*
 * Turns points between a shape's unrotated frame and its place on the page, and fits boxes around
 * them. rotatePointsAboutCenter lays its result out so that rotatePoints, given the same angle and
 * the centre of the result's box, yields the page points again up to rounding. pointBox widens
 * evenly on both sides, so a box fitted with a line width has the same centre as one without.
 */
#include "model/PointGeometry.h"

#include <algorithm>
#include <cmath>

namespace davu {

std::vector<QPointF> rotatePoints(const std::vector<QPointF>& points, double angle, double cx, double cy)
{
    if (angle == 0)
        return points;
    // Negated because a positive angle is clockwise with y up: 90 degrees about (0, 0) takes (1,
    // 0) to (0, -1).
    const double t = -angle * M_PI / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    std::vector<QPointF> out;
    out.reserve(points.size());
    for (const QPointF& p : points) {
        const double dx = p.x() - cx, dy = p.y() - cy;
        out.emplace_back(cx + c * dx - s * dy, cy + s * dx + c * dy);
    }
    return out;
}

QPointF pointsCenter(const std::vector<QPointF>& points)
{
    return pointBox(points, 0).center();
}

std::vector<QPointF> rotatePointsAboutCenter(const std::vector<QPointF>& points, double angle)
{
    if (angle == 0)
        return points;
    const double t = -angle * M_PI / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    std::vector<QPointF> q;
    q.reserve(points.size());
    for (const QPointF& p : points)
        q.emplace_back(c * p.x() + s * p.y(), -s * p.x() + c * p.y());
    const QPointF k = pointsCenter(q);
    // The box centre k is turned forward to its page place, and the loop moves the points so that
    // their box is centred there. Without this move, turning about the box centre would land them
    // beside their page position.
    const QPointF shift(c * k.x() - s * k.y(), s * k.x() + c * k.y());
    for (QPointF& p : q)
        p = p - k + shift;
    return q;
}

QRectF pointBox(const std::vector<QPointF>& points, double width)
{
    if (points.empty())
        return QRectF(0, 0, 0, 0);
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(minX - width * 0.5, minY - width * 0.5, (maxX - minX) + width, (maxY - minY) + width);
}

} // namespace davu
