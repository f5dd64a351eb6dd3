#pragma once

#include "model/ChartSpec.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <optional>

class QPainter;

namespace davu {

// Chart images. Sizes are in points and the scale is pixels per point; every
// image comes back with that scale as its device pixel ratio, so its
// deviceIndependentSize() is the size asked for. Main thread only: the chart
// is laid out by Qt Charts, which needs the application object.

// Whole pixels for a size in points: rounded half away from zero, at least 1
// (a size that is not a finite number counts as 0).
QSize chartPixelSize(qreal width, qreal height, qreal scale);

// The card: white rounded background (transparent outside its corners),
// padding, the heading block and the chart below it. A null image only when
// no bitmap of that size can be made.
QImage renderChartImage(const ChartSpec& spec, qreal width, qreal height, qreal scale);

// Height of the heading block for a content width; 0 without title and subtitle.
qreal chartHeaderHeight(const ChartSpec& spec, qreal width);
// Draws title and subtitle, centred, one line each, into rect (y down).
void drawChartHeader(QPainter& painter, const ChartSpec& spec, const QRectF& rect);

// The chart alone on white; nothing when the bitmap cannot be made.
std::optional<QImage> renderChartViewImage(const ChartSpec& spec, qreal width, qreal height, qreal scale);

// The padding and corner radius the card uses for a size: negative or absent
// values count as 0, the padding is at most 40 % and the radius at most 50 %
// of the shorter side.
struct ChartCardMetrics {
    qreal padding = 0;
    qreal cornerRadius = 0;
};
ChartCardMetrics chartCardMetrics(const ChartSpec& spec, qreal width, qreal height);

} // namespace davu
