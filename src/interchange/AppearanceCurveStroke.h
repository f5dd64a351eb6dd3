#pragma once

#include <QPointF>
#include <QTransform>

#include <vector>

#include "interchange/AppearanceCoverage.h"

namespace davu {

namespace AppearanceCurveStroke {

// What a stroked curve surely covers, in pixels: along each chord near
// enough to it, a band narrower than the line by how far the chord and the
// renderer's own flattening may stray from the curve. Each point of such a
// band lies within half the line width of the renderer's path.
// The curve from `from` to `to` with its control points, in the stroke's
// space; `half` half the line width there.
std::vector<AppearanceCoverage::Polygon> pieces(const QPointF& from, const QPointF& control1, const QPointF& control2,
                                                const QPointF& to, double half, const QTransform& toPixels);

} // namespace AppearanceCurveStroke

} // namespace davu
