#pragma once

#include "tools/geometry/EditFrameHandle.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QAbstractScrollArea;
class QWidget;

namespace davu {

// Where the style bar goes for an edit box (both rectangles in one top-down
// space): 12 points above the box, or 12 points below it when it would come
// closer than 2 points to the visible top; its left edge follows the box but
// stays 2 points inside the visible sides (the left side wins when both
// cannot hold).
struct StyleBarPlacement {
    QRectF frame;
    bool below = false;
};
StyleBarPlacement placeStyleBar(const QRectF& box, const QSizeF& barSize, const QRectF& visible);

// The handles shown on a box: the corners always; n and s from 40 points of
// width, e and w from 40 points of height. In declaration order.
QList<EditFrameHandle> visibleEditHandles(double width, double height);

// The point a handle is centred on: 3 points outside the box's corners and
// edges, at the middle of an edge for n, s, e and w (top-down box).
QPointF editHandleCenter(EditFrameHandle handle, const QRectF& box);

// The box moved only as far as keeps it inside `area` (one top-down or one
// bottom-up space): only the origin moves, and a box larger than the area
// keeps its size and sticks to the area's smaller x or y edge. An empty area
// leaves the box as it is.
QRectF keptInside(const QRectF& box, const QRectF& area);

// The box after dragging `handle` by `delta`: only the edges the handle names
// move, and the box stays at least `minimum` wide and high. With `area`, the
// moved edges also stop at it where the minimum allows.
QRectF draggedByHandle(const QRectF& box, EditFrameHandle handle, QPointF delta, const QSizeF& minimum,
                       const std::optional<QRectF>& area = std::nullopt);

// The first scroll area inside a view, depth first, children in order.
QAbstractScrollArea* findScrollView(QWidget* view);

} // namespace davu
