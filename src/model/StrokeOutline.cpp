/*
 * Turns a freehand stroke, given as points with a width for each, into one closed shape ready to
 * fill. The outline builder has the points and widths subdivided into a smooth curve, offsets
 * every resulting point to both sides by half its width, and joins the two sides with round caps.
 * Points and widths are parallel lists: an index must mean the same place in both.
 */
#include "model/StrokeOutline.h"

#include <algorithm>
#include <cmath>

namespace davu {

// Falls linearly from the slow width to the fast one, reached at 2200. A baseWidth of 2 gives a
// range of 6 down to 1, so speed 1100 yields 3.5.
double strokeWidthForSpeed(double speed, double baseWidth)
{
    const double hi = std::max(3 * baseWidth, 1.5);
    const double lo = std::max(baseWidth / 2, 0.8);
    const double t = std::clamp(speed / 2200.0, 0.0, 1.0);
    return hi - t * (hi - lo);
}

std::pair<std::vector<QPointF>, std::vector<double>> smoothStroke(const std::vector<QPointF>& points,
                                                                  const std::vector<double>& widths)
{
    const size_t n = points.size();
    if (n < 3 || widths.size() < n)
        return {points, widths};
    std::vector<QPointF> outPoints;
    std::vector<double> outWidths;
    for (size_t i = 0; i + 1 < n; ++i) {
        // The first and last segments lack an outer neighbour, so the end point itself stands in
        // for it.
        const QPointF& p0 = points[i == 0 ? 0 : i - 1];
        const QPointF& p1 = points[i];
        const QPointF& p2 = points[i + 1];
        const QPointF& p3 = points[std::min(i + 2, n - 1)];
        const double length = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
        // A segment 10 long gets 3 steps, at t = 0, 1/3 and 2/3. t = 1 is left out because the
        // next segment begins there; the final point is added after the loop.
        const int steps = std::clamp(int(length / 3), 1, 12);
        for (int k = 0; k < steps; ++k) {
            const double t = double(k) / steps;
            const double t2 = t * t, t3 = t2 * t;
            outPoints.push_back(0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                                       (3 * p1 - p0 - 3 * p2 + p3) * t3));
            outWidths.push_back(widths[i] + (widths[i + 1] - widths[i]) * t);
        }
    }
    outPoints.push_back(points[n - 1]);
    outWidths.push_back(widths[n - 1]);
    return {outPoints, outWidths};
}

QPainterPath variableWidthStrokePath(const std::vector<QPointF>& inPoints, const std::vector<double>& inWidths)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const size_t n = std::min(inPoints.size(), inWidths.size());
    if (n == 0)
        return path;
    if (n == 1) {
        const double r = std::max(inWidths[0] / 2, 0.5);
        path.addEllipse(inPoints[0], r, r);
        return path;
    }
    const auto [points, widths] = smoothStroke(std::vector<QPointF>(inPoints.begin(), inPoints.begin() + n),
                                               std::vector<double>(inWidths.begin(), inWidths.begin() + n));
    const size_t m = points.size();
    std::vector<QPointF> left(m), right(m), normals(m);
    std::vector<double> half(m);
    for (size_t i = 0; i < m; ++i) {
        const QPointF d = points[std::min(i + 1, m - 1)] - points[i == 0 ? 0 : i - 1];
        // The floor avoids dividing by zero where neighbouring points coincide.
        const double len = std::max(std::hypot(d.x(), d.y()), 0.0001);
        normals[i] = QPointF(-d.y() / len, d.x() / len);
        half[i] = std::max(widths[i] / 2, 0.4);
        left[i] = points[i] + half[i] * normals[i];
        right[i] = points[i] - half[i] * normals[i];
    }
    const double step = 15.0 * M_PI / 180.0;
    path.moveTo(left[0]);
    for (size_t i = 1; i < m; ++i)
        path.lineTo(left[i]);
    const double a = std::atan2(normals[m - 1].y(), normals[m - 1].x());
    // Twelve steps of 15 degrees make a half turn from the left side to the right, passing through
    // the stroke's forward direction.
    for (int k = 0; k <= 12; ++k)
        path.lineTo(points[m - 1] + half[m - 1] * QPointF(std::cos(a - k * step), std::sin(a - k * step)));
    for (size_t i = m; i-- > 0;)
        path.lineTo(right[i]);
    // Adding half a turn starts this cap on the right side, so it bulges backward and ends at
    // left[0].
    const double b = std::atan2(normals[0].y(), normals[0].x()) + M_PI;
    for (int k = 0; k <= 12; ++k)
        path.lineTo(points[0] + half[0] * QPointF(std::cos(b - k * step), std::sin(b - k * step)));
    path.closeSubpath();
    return path;
}

} // namespace davu
