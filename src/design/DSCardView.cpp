/*
 * Sets a card's corner radius, border width and optional shadow once, and leaves the colours to
 * applyTheme, registered with ThemeCenter as the card's "bg" hook.
 */
#include "design/DSCardView.h"

#include "design/DSPalette.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"

namespace davu {

DSCardView::DSCardView(qreal cornerRadius, bool elevated, QWidget* parent) : DSLayerView(parent)
{
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"), &DSCardView::applyTheme);
    layer().setCornerRadius(cornerRadius);
    layer().setBorderWidth(1);
    if (elevated) {
        // The alpha is int(15.3) = 15 of 255; with the opacity at 1, this colour alone sets the
        // shadow's strength.
        layer().setShadowColor(QColor(0, 0, 0, int(0.06 * 255)));
        layer().setShadowOpacity(1);
        layer().setShadowRadius(8);
        layer().setShadowOffset(QPointF(0, 2)); // (0, -2) in y-up points
    }
}

void DSCardView::applyTheme(QWidget* card)
{
    // A widget without a layer is left unchanged.
    if (ViewLayer* layer = layerOf(card)) {
        layer->setBackgroundColor(resolvedCGColor(card, DSPalette::surface()));
        layer->setBorderColor(resolvedCGColor(card, DSPalette::border()));
    }
}

void applyCanvasBackground(QWidget* view)
{
    if (ViewLayer* layer = layerOf(view))
        layer->setBackgroundColor(resolvedCGColor(view, DSPalette::canvas()));
}

} // namespace davu
