/*
 * Paints a round check mark scaled to the widget's width, either as an empty circle or as a filled
 * disc with a tick. The setters only store their flags, so the caller has to request a repaint for
 * a change to show.
 */
#include "design/CheckCircleView.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/ViewLayer.h"

#include <QPainter>
#include <QPainterPath>

namespace davu {

CheckCircleView::CheckCircleView(QWidget* parent) : QWidget(parent)
{
    makePassThrough(this);
    redrawOnAppearanceChange(this);
}

qreal CheckCircleView::tickLineWidth() const
{
    const qreal s = (width() - 3.0) / 24.0;
    return std::max(2.6 * s, 1.6);
}

void CheckCircleView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the ring's pen width, so that the stroke stays inside the widget.
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (!m_checked) {
        p.setPen(QPen(QColor::fromRgbF(0.122f, 0.153f, 0.2f, 0.32f), 1.5));
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.92f));
        p.drawEllipse(circle);
        return;
    }
    // Drawn before the disc, which covers the inner half of the stroke and leaves a white rim of
    // 1.5.
    if (m_outerRing) {
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(resolvedCGColor(this, DSPalette::accent()));
    p.drawEllipse(circle);
    // The tick, given in y-up units of the circle's width / 24 from its lower left.
    const qreal s = circle.width() / 24.0;
    const qreal x0 = circle.left(), yBottom = circle.bottom();
    QPainterPath tick;
    // In a widget 27 wide and high, the tick runs from (8, 13.5) through (11.8, 17.3) to (19,
    // 9.7).
    tick.moveTo(x0 + 6.5 * s, yBottom - 12 * s);
    tick.lineTo(x0 + 10.3 * s, yBottom - 8.2 * s);
    tick.lineTo(x0 + 17.5 * s, yBottom - 15.8 * s);
    QPen pen(Qt::white, std::max(2.6 * s, 1.6));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

} // namespace davu
