#pragma once

#include "tools/geometry/EditFrameHandle.h"

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

namespace davu::GroupTransform {

// Alignment targets as the user sees them on screen; raw values are the
// menu items' tags.
enum class Align { left = 0, centerH = 1, right = 2, top = 3, centerV = 4, bottom = 5 };

// 0 to 5 give a case; anything else none.
std::optional<Align> alignFromRawValue(int rawValue);

// One page-space offset per rectangle, in input order.
std::vector<QPointF> align(const std::vector<QRectF>& rects, Align alignment, int rotation);
std::vector<QPointF> distribute(const std::vector<QRectF>& rects, bool horizontal, int rotation);

// The page point that stays fixed while a group is resized from handle.
QPointF anchorPoint(EditFrameHandle handle, const QRectF& rect);

} // namespace davu::GroupTransform
