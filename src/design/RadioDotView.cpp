/*
 * Paints a radio dot from one flag: a hollow ring when off, an accent disc with a white centre
 * when on. Colours are resolved at every paint, so nothing is cached.
 */
#include "design/RadioDotView.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/ViewLayer.h"

#include <QPainter>

namespace davu {

RadioDotView::RadioDotView(QWidget* parent) : QWidget(parent)
{
    makePassThrough(this);
    redrawOnAppearanceChange(this);
}

void RadioDotView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1.5 wide pen reaches 0.75 beyond its path, so this inset keeps the whole ring inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    if (!m_on) {
        p.setPen(QPen(resolvedCGColor(this, DSPalette::textTertiary()), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(resolvedCGColor(this, DSPalette::accent()));
    p.drawEllipse(r);
    p.setBrush(Qt::white);
    p.drawEllipse(r.adjusted(5, 5, -5, -5));
}

} // namespace davu
