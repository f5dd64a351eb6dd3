/*
 * Paints the handle and turns left-button drags into movement steps. A press stores the pointer's
 * position in m_lastPoint, a move sends the difference to onDrag and stores the new position, and
 * a release clears it, so a set m_lastPoint is what marks a running drag.
 */
#include "pageedit/DragHandleView.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace davu {

DragHandleView::DragHandleView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setSymbol(Symbol::move);
}

void DragHandleView::setSymbol(Symbol symbol)
{
    m_symbol = symbol;
    setCursor(symbol == Symbol::move ? Qt::OpenHandCursor : Qt::CrossCursor);
    update();
}

void DragHandleView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2-unit inset leaves room for the outline, which reaches 0.75 outside the oval.
    const QRectF oval = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setBrush(resolvedCGColor(this, DSPalette::accent()));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(oval);
    const IconImage image = systemSymbolImage(
        m_symbol == Symbol::move ? QStringLiteral("move.3d") : QStringLiteral("arrow.down.right"), 12);
    if (image.isNull())
        return;
    // The symbol's square follows the shorter side: a 20 by 20 handle gives 11 by 11.
    const double side = 0.55 * std::min(width(), height());
    QRectF target(0, 0, side, side);
    target.moveCenter(QRectF(rect()).center());
    p.drawImage(target, image.toImage(target.size(), devicePixelRatioF(), QColor(Qt::white)));
}

std::optional<QPointF> DragHandleView::windowPoint(QMouseEvent* event) const
{
    const QWidget* top = window();
    if (!top)
        return std::nullopt;
    // The window's coordinates with y upward, as the inline image editor adds them up.
    const QPointF p = top->mapFromGlobal(event->globalPosition());
    // In a window 600 high, a pointer going from 100 to 130 gives 500, then 470: a step of -30.
    return QPointF(p.x(), top->height() - p.y());
}

void DragHandleView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_lastPoint = windowPoint(event);
}

void DragHandleView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_lastPoint)
        return;
    const std::optional<QPointF> p = windowPoint(event);
    if (!p)
        return;
    const QPointF movement = *p - *m_lastPoint;
    // Stored before the callback, so the next step starts here whatever onDrag does.
    m_lastPoint = p;
    if (onDrag)
        onDrag(QSizeF(movement.x(), movement.y()));
}

void DragHandleView::mouseReleaseEvent(QMouseEvent*)
{
    m_lastPoint.reset();
}

} // namespace davu
