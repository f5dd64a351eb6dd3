#pragma once

#include "model/MeasureDrawing.h"
#include "model/MeasureGeometry.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QFont;
class QPainter;

namespace davu {

// True when two edges of the closed outline cross (touching does not count).
bool polygonSelfIntersects(const std::vector<QPointF>& vertices);

// Hit tests of measurement annotations; their values, label placement,
// bounds and drawing come from the model (MeasureGeometry, MeasureDrawing). Page
// space (points, y up); angles in radians unless named degrees.
namespace MeasureMath {

double pointsPerUnit(MeasureUnit unit);
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b);
bool pointInPolygon(const std::vector<QPointF>& vertices, const QPointF& p);
bool hitTest(const MeasureAnnotation& m, const QPointF& p, double tolerance);

// The affine map that convert gives for page points, read off three points
// (origin and 1000 points along each axis).
QTransform pageToViewTransform(const std::function<QPointF(const QPointF&)>& convert);

} // namespace MeasureMath
} // namespace davu
