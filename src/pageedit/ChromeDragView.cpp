/*
 * Turns left-button drags into began, changed and ended callbacks with step deltas. Press sets
 * m_last, moves advance it and release clears it, so moves outside a drag are ignored.
 */
#include "pageedit/ChromeDragView.h"

#include <QMouseEvent>
#include <QPainter>

namespace davu {

ChromeDragView::ChromeDragView(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Prefers m_reference, then the parent. Measuring in this widget would distort the deltas if it
// moves with the drag.
QWidget* ChromeDragView::referenceView()
{
    if (m_reference)
        return m_reference;
    if (parentWidget())
        return parentWidget();
    return this;
}

QPointF ChromeDragView::pointIn(QMouseEvent* event)
{
    return referenceView()->mapFromGlobal(event->globalPosition());
}

void ChromeDragView::paintEvent(QPaintEvent*)
{
    if (!drawBody)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBody(painter, QRectF(rect()));
}

void ChromeDragView::mousePressEvent(QMouseEvent* event)
{
    // Ignoring the event lets it pass to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_last = pointIn(event);
    if (onDrag)
        onDrag(QPointF(0, 0), InlineEditDragPhase::began);
}

void ChromeDragView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_last)
        return;
    const QPointF p = pointIn(event);
    // Relative to the previous move, not the press: x at 10, 14, 17 gives 4, then 3.
    const QPointF delta = p - *m_last;
    m_last = p;
    if (onDrag)
        onDrag(delta, InlineEditDragPhase::changed);
}

void ChromeDragView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_last)
        return;
    m_last.reset();
    if (onDrag)
        onDrag(QPointF(0, 0), InlineEditDragPhase::ended);
}

} // namespace davu
