#pragma once
// Outlines of variable-width ink strokes, shared by the canvas, the
// signature pad and the appearances written into saved files.
#include <QPainterPath>
#include <QPointF>
#include <utility>
#include <vector>

namespace davu {

// Width of a freehand stroke drawn at speed points per second: thick when slow,
// thin when fast.
double strokeWidthForSpeed(double speed, double baseWidth);

// Catmull-Rom subdivision through every input point; widths run alongside.
std::pair<std::vector<QPointF>, std::vector<double>> smoothStroke(const std::vector<QPointF>& points,
                                                                  const std::vector<double>& widths);

// Closed outline of a stroke whose width varies per point, with round caps;
// fill it with the winding rule.
QPainterPath variableWidthStrokePath(const std::vector<QPointF>& points, const std::vector<double>& widths);

} // namespace davu
