#pragma once

#include <QPointF>
#include <QRectF>
#include <vector>

namespace davu {

// Turns points by angle degrees (positive clockwise as the page is seen, y up) about (cx, cy).
std::vector<QPointF> rotatePoints(const std::vector<QPointF>& points, double angle, double cx, double cy);
// Centre of the box around the points; (0, 0) for none.
QPointF pointsCenter(const std::vector<QPointF>& points);
// Maps page points back into an unrotated frame centred on their own box (inverse of rotatePoints).
std::vector<QPointF> rotatePointsAboutCenter(const std::vector<QPointF>& points, double angle);
// Box around the points grown by half the width on every side; the zero rectangle for none.
QRectF pointBox(const std::vector<QPointF>& points, double width);

} // namespace davu
