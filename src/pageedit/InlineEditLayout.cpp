/*
 * Works out where the style bar, the handles and a moved or resized box go, and finds a scroll
 * area in a widget tree. The functions keep no state and depend only on their arguments. The frame
 * view uses the two handle functions together: one picks which handles to show, the other gives
 * their centres.
 */
#include "pageedit/InlineEditLayout.h"

#include <QAbstractScrollArea>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace davu {

StyleBarPlacement placeStyleBar(const QRectF& box, const QSizeF& barSize, const QRectF& visible)
{
    StyleBarPlacement placement;
    // With the visible top at 0 and a bar 40 high, a box at 60 puts the bar at 8, above. A box at
    // 50 would give -2, so the bar goes below.
    double y = box.top() - 12 - barSize.height();
    if (y < visible.top() + 2) {
        y = box.bottom() + 12;
        placement.below = true;
    }
    // For a visible width of 300 from 0 and a bar of 200, x may be at most 98. A bar of 400 would
    // make that limit -102; the inner max raises it to 2, so the left margin holds.
    const double x = std::min(std::max(box.left(), visible.left() + 2),
                              std::max(visible.left() + 2, visible.right() - barSize.width() - 2));
    placement.frame = QRectF(QPointF(x, y), barSize);
    return placement;
}

QList<EditFrameHandle> visibleEditHandles(double width, double height)
{
    QList<EditFrameHandle> shown;
    for (EditFrameHandle handle : allEditFrameHandles) {
        switch (handle) {
        case EditFrameHandle::n:
        case EditFrameHandle::s:
            // At a width of 40 the corner centres are 46 apart, which leaves 23 from each to the
            // middle handle.
            if (width >= 40)
                shown.append(handle);
            break;
        case EditFrameHandle::e:
        case EditFrameHandle::w:
            if (height >= 40)
                shown.append(handle);
            break;
        default:
            shown.append(handle);
        }
    }
    return shown;
}

QPointF editHandleCenter(EditFrameHandle handle, const QRectF& box)
{
    // Starts at the box's centre; each switch moves one axis only, so n and s keep the middle x,
    // and e and w the middle y.
    double x = box.center().x();
    double y = box.center().y();
    switch (handle) {
    case EditFrameHandle::nw:
    case EditFrameHandle::w:
    case EditFrameHandle::sw:
        x = box.left() - 3;
        break;
    case EditFrameHandle::ne:
    case EditFrameHandle::e:
    case EditFrameHandle::se:
        x = box.right() + 3;
        break;
    default:
        break;
    }
    switch (handle) {
    case EditFrameHandle::nw:
    case EditFrameHandle::n:
    case EditFrameHandle::ne:
        y = box.top() - 3;
        break;
    case EditFrameHandle::sw:
    case EditFrameHandle::s:
    case EditFrameHandle::se:
        y = box.bottom() + 3;
        break;
    default:
        break;
    }
    return {x, y};
}

QRectF keptInside(const QRectF& box, const QRectF& area)
{
    if (area.isEmpty())
        return box;
    // In an area from 0 to 100 a box 30 wide at 90 moves to 70. For a box 150 wide the inner min
    // uses the area's width, so the limit is 0 and not -50.
    const double x = std::min(std::max(box.left(), area.left()), area.right() - std::min(box.width(), area.width()));
    const double y = std::min(std::max(box.top(), area.top()), area.bottom() - std::min(box.height(), area.height()));
    return QRectF(QPointF(x, y), box.size());
}

QRectF draggedByHandle(const QRectF& box, EditFrameHandle handle, QPointF delta, const QSizeF& minimum,
                       const std::optional<QRectF>& area)
{
    using H = EditFrameHandle;
    // Infinite limits drop out of the min and max below, so the same formulas serve with and
    // without an area.
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    const double areaLeft = area ? area->left() : -unbounded;
    const double areaRight = area ? area->right() : unbounded;
    const double areaTop = area ? area->top() : -unbounded;
    const double areaBottom = area ? area->bottom() : unbounded;
    double left = box.left(), right = box.right(), top = box.top(), bottom = box.bottom();
    // With left 10, right 50, a minimum of 20 and an area ending at 100, a drag of 80 stops at 100
    // and a drag of -45 stops at 30. If the area ended at 25, the edge would still stay at 30: the
    // minimum wins.
    if (handle == H::ne || handle == H::e || handle == H::se)
        right = std::min(std::max(areaRight, left + minimum.width()),
                         std::max(left + minimum.width(), right + delta.x()));
    // The mirror case, measured from the right edge. No handle moves two opposite edges, so the
    // edge used as the anchor still has its original value.
    if (handle == H::nw || handle == H::w || handle == H::sw)
        left = std::max(std::min(right - minimum.width(), areaLeft),
                        std::min(right - minimum.width(), left + delta.x()));
    if (handle == H::sw || handle == H::s || handle == H::se)
        bottom = std::min(std::max(areaBottom, top + minimum.height()),
                          std::max(top + minimum.height(), bottom + delta.y()));
    if (handle == H::nw || handle == H::n || handle == H::ne)
        top = std::max(std::min(bottom - minimum.height(), areaTop),
                       std::min(bottom - minimum.height(), top + delta.y()));
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QAbstractScrollArea* findScrollView(QWidget* view)
{
    if (!view)
        return nullptr;
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Children of a QObject can also be layouts or other objects that are not widgets.
        if (!widget)
            continue;
        // Tests a child before what lies inside it, so an outer scroll area wins over one nested
        // in it. The view passed in is not tested itself.
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(widget))
            return scroll;
        if (QAbstractScrollArea* found = findScrollView(widget))
            return found;
    }
    return nullptr;
}

} // namespace davu
