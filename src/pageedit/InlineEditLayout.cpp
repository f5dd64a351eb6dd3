#include "pageedit/InlineEditLayout.h"

#include <QAbstractScrollArea>
#include <QWidget>

#include <algorithm>

namespace davu {

StyleBarPlacement placeStyleBar(const QRectF& box, const QSizeF& barSize, const QRectF& visible)
{
    StyleBarPlacement placement;
    double y = box.top() - 12 - barSize.height();
    if (y < visible.top() + 2) {
        y = box.bottom() + 12;
        placement.below = true;
    }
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

QAbstractScrollArea* findScrollView(QWidget* view)
{
    if (!view)
        return nullptr;
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(widget))
            return scroll;
        if (QAbstractScrollArea* found = findScrollView(widget))
            return found;
    }
    return nullptr;
}

} // namespace davu
