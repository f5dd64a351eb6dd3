/*
 * Turns sampled strokes into fillable outlines and supplies small drawing and page helpers. A
 * speed is mapped to a width by strokeWidthForSpeed; variableWidthStrokePath then takes points
 * with their widths, has smoothStroke refine them, and traces both sides of the result as one
 * closed path. The two icon painters share roundedRectPath and draw in a 100 by 100 box. The
 * functions hold no state of their own, though the default page size is read from the shared
 * settings.
 */
#include "tools/InkGeometry.h"

#include "platform/core/Settings.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace davu {

// Faster movement gives a thinner line, falling linearly from hi at rest to lo at speed 2200 and
// above. With baseWidth 2 the range is 6 down to 1, so speed 1100 gives 3.5.
double strokeWidthForSpeed(double speed, double baseWidth)
{
    // The floors 1.5 and 0.8 keep very thin strokes visible and hi above lo, even for a base width
    // of 0.
    const double hi = std::max(3 * baseWidth, 1.5);
    const double lo = std::max(baseWidth / 2, 0.8);
    const double t = std::clamp(speed / 2200.0, 0.0, 1.0);
    return hi - t * (hi - lo);
}

// Runs a Catmull-Rom spline through the points, so the curve still passes through the input, and
// interpolates widths linearly. Fewer than three points, or fewer widths than points, come back
// unchanged.
std::pair<std::vector<QPointF>, std::vector<double>> smoothStroke(const std::vector<QPointF>& points,
                                                                  const std::vector<double>& widths)
{
    const size_t n = points.size();
    if (n < 3 || widths.size() < n)
        return {points, widths};
    std::vector<QPointF> outPoints;
    std::vector<double> outWidths;
    for (size_t i = 0; i + 1 < n; ++i) {
        // The first and last segments lack an outer neighbour, so the end point stands in for it.
        const QPointF& p0 = points[i == 0 ? 0 : i - 1];
        const QPointF& p1 = points[i];
        const QPointF& p2 = points[i + 1];
        const QPointF& p3 = points[std::min(i + 2, n - 1)];
        const double length = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
        // About one step per 3 units, from 1 to 12: a segment of length 10 gets 3 steps, one of
        // length 100 gets 12. The minimum of 1 also avoids a division by zero for repeated points.
        const int steps = std::clamp(int(length / 3), 1, 12);
        for (int k = 0; k < steps; ++k) {
            // t stays below 1, so a segment's end is not emitted here but as the start of the next
            // one.
            const double t = double(k) / steps;
            const double t2 = t * t, t3 = t2 * t;
            outPoints.push_back(0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                                       (3 * p1 - p0 - 3 * p2 + p3) * t3));
            outWidths.push_back(widths[i] + (widths[i + 1] - widths[i]) * t);
        }
    }
    // The loop leaves out the final point, so it is added here with its own width.
    outPoints.push_back(points[n - 1]);
    outWidths.push_back(widths[n - 1]);
    return {outPoints, outWidths};
}

// The outline runs along the left side, round the end, back along the right side and round the
// start. Surplus points or widths are ignored.
QPainterPath variableWidthStrokePath(const std::vector<QPointF>& inPoints, const std::vector<double>& inWidths)
{
    QPainterPath path;
    // With winding fill, a stroke that crosses itself stays solid; the odd-even default would
    // leave holes at the overlaps.
    path.setFillRule(Qt::WindingFill);
    const size_t n = std::min(inPoints.size(), inWidths.size());
    if (n == 0)
        return path;
    // A single point has no direction to offset from, so it becomes a dot with a radius of at
    // least 0.5.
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
        // The direction at a point is taken between its two neighbours, or from one side at the
        // ends.
        const QPointF d = points[std::min(i + 1, m - 1)] - points[i == 0 ? 0 : i - 1];
        // The floor prevents a division by zero when the neighbours coincide; the normal is then
        // zero and both sides fall on the point.
        const double len = std::max(std::hypot(d.x(), d.y()), 0.0001);
        normals[i] = QPointF(-d.y() / len, d.x() / len);
        half[i] = std::max(widths[i] / 2, 0.4);
        left[i] = points[i] + half[i] * normals[i];
        right[i] = points[i] - half[i] * normals[i];
    }
    // Twelve steps of 15 degrees make the half circle of a cap.
    const double step = 15.0 * M_PI / 180.0;
    path.moveTo(left[0]);
    for (size_t i = 1; i < m; ++i)
        path.lineTo(left[i]);
    // The cap starts at the left side and turns through the forward direction to the right side.
    // For a stroke heading along +x the angles go from 90 through 0 to -90 degrees.
    const double a = std::atan2(normals[m - 1].y(), normals[m - 1].x());
    for (int k = 0; k <= 12; ++k)
        path.lineTo(points[m - 1] + half[m - 1] * QPointF(std::cos(a - k * step), std::sin(a - k * step)));
    // Testing before decrementing lets the unsigned index reach 0 without wrapping.
    for (size_t i = m; i-- > 0;)
        path.lineTo(right[i]);
    // Adding half a turn starts this cap on the right side, so it sweeps behind the first point
    // back to the left.
    const double b = std::atan2(normals[0].y(), normals[0].x()) + M_PI;
    for (int k = 0; k <= 12; ++k)
        path.lineTo(points[0] + half[0] * QPointF(std::cos(b - k * step), std::sin(b - k * step)));
    path.closeSubpath();
    return path;
}

// Corners are cubic curves, with 0.5523 the usual factor for approximating a quarter circle. r
// must not exceed half the shorter side, or the straight edges run backwards.
QPainterPath roundedRectPath(const QRectF& rect, double r)
{
    const double k = 0.5523 * r;
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(minX + r, minY);
    path.lineTo(maxX - r, minY);
    path.cubicTo(maxX - r + k, minY, maxX, minY + r - k, maxX, minY + r);
    path.lineTo(maxX, maxY - r);
    path.cubicTo(maxX, maxY - r + k, maxX - r + k, maxY, maxX - r, maxY);
    path.lineTo(minX + r, maxY);
    path.cubicTo(minX + r - k, maxY, minX, maxY - r + k, minX, maxY - r);
    path.lineTo(minX, minY + r);
    path.cubicTo(minX, minY + r - k, minX + r - k, minY, minX + r, minY);
    path.closeSubpath();
    return path;
}

// The caller's painter transform sets the icon's size and place. The bars are centred on y = 50,
// for example 17 + 66 / 2.
void drawAudioNoteIcon(QPainter& painter, const QColor& colour)
{
    painter.fillPath(roundedRectPath(QRectF(0, 0, 100, 100), 24), colour);
    for (const QRectF& bar : {QRectF(16, 31, 11, 38), QRectF(35, 17, 11, 66), QRectF(54, 25, 11, 50),
                              QRectF(73, 36, 11, 28)})
        painter.fillRect(bar, Qt::white);
}

void drawFileAttachmentIcon(QPainter& painter, const QColor& colour)
{
    painter.fillPath(roundedRectPath(QRectF(0, 0, 100, 100), 18), colour);
    QPainterPath page;
    page.setFillRule(Qt::WindingFill);
    // The outline cuts the corner at the largest x and y by 14 units, and the text lines reuse the
    // icon colour.
    page.moveTo(26, 16);
    page.lineTo(74, 16);
    page.lineTo(74, 70);
    page.lineTo(60, 84);
    page.lineTo(26, 84);
    page.closeSubpath();
    painter.fillPath(page, Qt::white);
    for (const QRectF& line : {QRectF(33, 56, 34, 4), QRectF(33, 46, 34, 4), QRectF(33, 36, 34, 4)})
        painter.fillRect(line, colour);
}

// Maps page space, with y up, to an image with y down, moving the rotated page's corner to the
// origin before scaling.
QTransform pageToImageTransform(int rotation, const QRectF& R, double s)
{
    // Brings the angle into 0 to 270 in quarter turns: -90 becomes 270 and 100 becomes 90.
    int r = rotation % 360;
    if (r < 0)
        r += 360;
    r -= r % 90;
    // QTransform maps (x, y) to (m11 x + m21 y + dx, m12 x + m22 y + dy).
    QTransform t;
    switch (r) {
    case 90: t = QTransform(0, 1, 1, 0, -R.top(), -R.left()); break;
    case 180: t = QTransform(-1, 0, 0, 1, R.right(), -R.top()); break;
    case 270: t = QTransform(0, -1, -1, 0, R.bottom(), R.right()); break;
    default: t = QTransform(1, 0, 0, -1, -R.left(), R.bottom()); break;
    }
    // QTransform applies the left factor first, so the offsets are scaled as well.
    return t * QTransform::fromScale(s, s);
}

// Sizes are in points: 8.5 by 11 inches is 612 by 792. Any setting other than the exact text
// "Letter", including a missing one, gives A4.
QSizeF defaultNewPageSize()
{
    if (Settings::shared().string(QStringLiteral("PDFDefaultPageSize")) == QStringLiteral("Letter"))
        return {612, 792};
    return {595, 842};
}

} // namespace davu
