#pragma once

#include "tools/EditFrameHandle.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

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

// The first scroll area inside a view, depth first, children in order.
QAbstractScrollArea* findScrollView(QWidget* view);

} // namespace davu
