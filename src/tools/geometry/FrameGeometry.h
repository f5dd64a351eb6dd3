#pragma once

#include <QPointF>
#include <QRectF>
#include <utility>
#include <vector>

namespace davu {

// A page rotation in degrees as quarter turns 0...3: halves away from zero,
// so −90 counts as 3.
int quarterTurns(int rotation);

// (rect from the smallest to the largest point, the list was empty).
std::pair<QRectF, bool> pointsBoundingRect(const std::vector<QPointF>& points);

// Page space (y up) to the page as shown after its rotation (origin at the
// shown top-left corner, y down) and back.
QRectF uprightRect(int rotation, const QRectF& rect, const QRectF& pageBox);
QRectF pageRectFromUpright(int rotation, const QRectF& upright, const QRectF& pageBox);
// A step on screen (dy down) as a page-space step.
QPointF uprightDelta(int rotation, double dx, double dy);

} // namespace davu
