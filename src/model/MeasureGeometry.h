#pragma once

#include "model/MeasureAnnotation.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QFont;

namespace davu {

// Values, texts, label placement and bounds of measurement annotations: what the
// model needs to fit a measurement's frame, label included. Page space (points,
// y up); angles in radians unless named degrees. Label sizes come from font
// metrics, so a QGuiApplication must exist. Hit tests and drawing live with the tools.
namespace MeasureMath {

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

// Half the length of a distance's end tick.
double tickHalfLength(double lineWidth);
double vertexAngle(const std::vector<QPointF>& vertices);
double polylineLength(const std::vector<QPointF>& vertices, bool closed);
// In the real unit of the scale (square units for area, degrees for angle).
double measuredValue(const MeasureAnnotation& m);
QString valueText(const MeasureAnnotation& m);

std::optional<AngleArc> angleArc(const MeasureAnnotation& m);
// The label font: semibold interface font of max(fontSize, 1) points.
QFont labelFont(double fontSize);
// The text's own advance and line height in that font, in points.
QSizeF labelTextSize(const QString& text, double fontSize);
// The badge: the text size rounded up, plus padding.
QSizeF labelSize(const QString& text, double fontSize);
std::optional<std::pair<QPointF, QPointF>> labelSegment(const MeasureAnnotation& m);
QPointF centroid(const std::vector<QPointF>& vertices);
std::optional<QPointF> angleLabelCenter(const MeasureAnnotation& m, const QSizeF& labelSize);
double readableAngle(int rotation, double lineAngle);
std::optional<LabelLayout> labelLayout(const MeasureAnnotation& m, int rotation);
std::optional<QRectF> labelRect(const MeasureAnnotation& m);
// Vertices, end ticks, angle arc and label, rounded out to whole points.
QRectF computedBounds(const MeasureAnnotation& m);

} // namespace MeasureMath
} // namespace davu
