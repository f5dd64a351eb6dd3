/*
 * Gives a card its hover border and press action: enter and leave recolour the layer's border, and
 * a left press goes to onClick when one is set.
 */
#include "design/ClickableCardView.h"

#include "design/DSPalette.h"
#include "design/Theme.h"

#include <QMouseEvent>

namespace davu {

ClickableCardView::ClickableCardView(qreal cornerRadius, bool elevated, QWidget* parent)
    : DSCardView(cornerRadius, elevated, parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ClickableCardView::enterEvent(QEnterEvent* event)
{
    DSCardView::enterEvent(event);
    layer().setBorderColor(resolvedCGColor(this, DSPalette::accent()));
}

void ClickableCardView::leaveEvent(QEvent* event)
{
    DSCardView::leaveEvent(event);
    // The same colour DSCardView::applyTheme gives, so the card returns to its resting look.
    layer().setBorderColor(resolvedCGColor(this, DSPalette::border()));
}

void ClickableCardView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onClick) {
        event->accept();
        onClick();
        return;
    }
    // Other mouse buttons, and presses while onClick is empty, get the base handling.
    DSCardView::mousePressEvent(event);
}

} // namespace davu
