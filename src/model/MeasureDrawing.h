#pragma once
// How a measurement is drawn, shared by the canvas and by the appearances
// written into saved files, so both show the same picture.
#include "model/MeasureGeometry.h"

#include <QColor>
#include <QPointF>
#include <optional>
#include <vector>

class QPainter;

namespace davu::MeasureMath {

// Dash lengths in points for a border style; none for solid.
std::optional<std::vector<double>> dashPattern(BorderStyle style);

// Drawing into a painter whose coordinates are page space (y up). The
// current pen colour and width are used by the part helpers.
void drawMeasurement(const MeasureAnnotation& m, QPainter& painter, int rotation, bool showLabel);
void drawDistanceEnds(QPainter& painter, const QPointF& p, const QPointF& q, double lineWidth);
void drawAngleArc(const AngleArc& arc, QPainter& painter, double lineWidth);
void drawLabelBadge(const LabelLayout& layout, const QColor& colour, QPainter& painter, double fontSize);

} // namespace davu::MeasureMath
