#pragma once

#include "model/MeasureAnnotation.h"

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

// Values, texts, label placement, bounds, hit tests and drawing of
// measurement annotations. Page space (points, y up); angles in radians
// unless named degrees.
namespace MeasureMath {

double pointsPerUnit(MeasureUnit unit);
// Dash lengths in points for a border style; none for solid.
std::optional<std::vector<double>> dashPattern(BorderStyle style);

struct LabelLayout {
    QPointF center;
    double angle = 0;
    QSizeF size;
    QString text;
    bool operator==(const LabelLayout&) const = default;
};

struct AngleArc {
    QPointF apex;
    double startAngle = 0;
    double sweep = 0; // signed, in (−π, π]
    double radius = 0;
    QPointF bisector;
    double degrees = 0;
    bool isRight = false;
    bool operator==(const AngleArc&) const = default;
};

double vertexAngle(const std::vector<QPointF>& vertices);
double polylineLength(const std::vector<QPointF>& vertices, bool closed);
// In the real unit of the scale (square units for area, degrees for angle).
double measuredValue(const MeasureAnnotation& m);
QString valueText(const MeasureAnnotation& m);

std::optional<AngleArc> angleArc(const MeasureAnnotation& m);
// The label font: semibold interface font of max(fontSize, 1) points.
QFont labelFont(double fontSize);
QSizeF labelSize(const QString& text, double fontSize);
std::optional<std::pair<QPointF, QPointF>> labelSegment(const MeasureAnnotation& m);
QPointF centroid(const std::vector<QPointF>& vertices);
std::optional<QPointF> angleLabelCenter(const MeasureAnnotation& m, const QSizeF& labelSize);
double readableAngle(int rotation, double lineAngle);
std::optional<LabelLayout> labelLayout(const MeasureAnnotation& m, int rotation);
std::optional<QRectF> labelRect(const MeasureAnnotation& m);
// Vertices, end ticks, angle arc and label, rounded out to whole points.
QRectF computedBounds(const MeasureAnnotation& m);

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
