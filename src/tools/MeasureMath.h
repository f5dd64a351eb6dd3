#pragma once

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

// Hit tests and drawing of measurement annotations; their values, label
// placement and bounds come from the model (model/MeasureGeometry.h). Page
// space (points, y up); angles in radians unless named degrees.
namespace MeasureMath {

double pointsPerUnit(MeasureUnit unit);
// Dash lengths in points for a border style; none for solid.
std::optional<std::vector<double>> dashPattern(BorderStyle style);

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b);
bool pointInPolygon(const std::vector<QPointF>& vertices, const QPointF& p);
bool hitTest(const MeasureAnnotation& m, const QPointF& p, double tolerance);

// Drawing into a painter whose coordinates are page space (y up). The
// current pen colour and width are used by the part helpers.
void drawMeasurement(const MeasureAnnotation& m, QPainter& painter, int rotation, bool showLabel);
void drawDistanceEnds(QPainter& painter, const QPointF& p, const QPointF& q, double lineWidth);
void drawAngleArc(const AngleArc& arc, QPainter& painter, double lineWidth);
void drawLabelBadge(const LabelLayout& layout, const QColor& colour, QPainter& painter, double fontSize);

// The affine map that convert gives for page points, read off three points
// (origin and 1000 points along each axis).
QTransform pageToViewTransform(const std::function<QPointF(const QPointF&)>& convert);

} // namespace MeasureMath
} // namespace davu
