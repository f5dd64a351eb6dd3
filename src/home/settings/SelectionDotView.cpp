/*
 * Paints a round mark in one of two states, chosen by isChecked at paint time. The tick is laid
 * out on a grid of 24 units across the circle, so it scales with the widget.
 */
#include "home/settings/SelectionDotView.h"

#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace davu {

SelectionDotView::SelectionDotView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    redrawOnAppearanceChange(this);
}

qreal SelectionDotView::tickWidth(qreal side)
{
    const qreal u = (side - 2) / 24;
    return std::max(2.6 * u, 1.6);
}

void SelectionDotView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the 1.5 wide outline, half of which falls outside the ellipse.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (!isChecked) {
        painter.setPen(QPen(resolvedCGColor(this, DSPalette::textTertiary()), 1.5));
        painter.drawEllipse(circle);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolvedCGColor(this, DSPalette::accent()));
    painter.drawEllipse(circle);
    // The tick is given with the origin at the circle's bottom-left, y up.
    const qreal u = circle.width() / 24;
    const auto at = [&](qreal x, qreal y) { return QPointF(circle.left() + x * u, circle.bottom() - y * u); };
    QPainterPath tick;
    tick.moveTo(at(6.5, 12));
    tick.lineTo(at(10.3, 8.2));
    tick.lineTo(at(17.5, 15.8));
    painter.setPen(QPen(Qt::white, std::max(2.6 * u, 1.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

} // namespace davu
