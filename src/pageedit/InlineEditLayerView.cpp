/*
 * Lays a widget over the page that takes input only on its children and in an optional rectangle.
 * The mask set by updateHitRegion decides which points reach the layer at all; the event handlers
 * then sort out what arrives. Here the mask is refreshed only on construction and resizing, so
 * after other changes to the children or the rectangle the owner must ask for it.
 */
#include "pageedit/InlineEditLayerView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

namespace davu {

InlineEditLayerView::InlineEditLayerView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    updateHitRegion();
}

void InlineEditLayerView::updateHitRegion()
{
    // A widget takes every click inside its bounds; the mask keeps the layer
    // out of the way of the page where it shows nothing.
    QRegion region;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        // A child with a mask of its own adds only that shape, so its holes stay holes in the
        // layer. The child's mask must therefore be current before this runs.
        const QRegion own = child->mask().isEmpty() ? QRegion(child->rect()) : child->mask();
        region += own.translated(child->pos());
    }
    if (outsideClickRect)
        region += outsideClickRect->toAlignedRect();
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

bool InlineEditLayerView::takesClickAt(const QPointF& point) const
{
    const QWidget* hit = childAt(point.toPoint());
    if (hit && !hit->testAttribute(Qt::WA_TransparentForMouseEvents))
        return false;
    return outsideClickRect && outsideClickRect->contains(point);
}

void InlineEditLayerView::mousePressEvent(QMouseEvent* event)
{
    const bool button = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
    // Other buttons are ignored even inside the rectangle, and the event goes on to the parent
    // widget.
    if (button && outsideClickRect && outsideClickRect->contains(event->position())) {
        event->accept();
        if (onClickOutside)
            onClickOutside();
        return;
    }
    event->ignore();
}

void InlineEditLayerView::wheelEvent(QWheelEvent* event)
{
    if (scrollTarget && scrollTarget->viewport()) {
        QWidget* viewport = scrollTarget->viewport();
        // Only the local position is recomputed for the viewport; the other values are passed on
        // unchanged. sendEvent returns after delivery, so an event on the stack is enough.
        QWheelEvent forwarded(viewport->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                              event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                              event->phase(), event->inverted(), event->source());
        QApplication::sendEvent(viewport, &forwarded);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

void InlineEditLayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateHitRegion();
}

} // namespace davu
