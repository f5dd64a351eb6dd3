/*
 * Draws an optional fill and then an optional border inside the widget's rectangle, from public
 * fields read afresh at each paint.
 */
#include "pageedit/InlineEditPaintView.h"

#include <QPainter>

namespace davu {

InlineEditPaintView::InlineEditPaintView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void InlineEditPaintView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (fillColor)
        p.fillRect(bounds, *fillColor);
    if (strokeColor && lineWidth > 0) {
        QPen pen(*strokeColor, lineWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        if (!dash.isEmpty()) {
            // Qt's dash pattern counts in pen widths.
            QList<qreal> pattern;
            for (double d : dash)
                pattern.append(d / lineWidth);
            pen.setDashPattern(pattern);
        }
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so the rectangle moves in by half the width: a 4 point
        // line lies wholly inside the edges and is not clipped.
        const double half = lineWidth / 2;
        p.drawRect(bounds.adjusted(half, half, -half, -half));
    }
}

} // namespace davu
