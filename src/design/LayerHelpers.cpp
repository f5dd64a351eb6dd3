/*
 * Finds the drawn layer of a widget by trying the two classes handled here, and sets its
 * background from a palette colour; for null or another widget there is no layer and nothing
 * happens.
 */
#include "design/LayerHelpers.h"

#include "design/ChromeHoverButton.h"
#include "design/ViewLayer.h"

namespace davu {

ViewLayer* layerOf(QWidget* view)
{
    if (auto* v = dynamic_cast<DSLayerView*>(view))
        return &v->layer();
    if (auto* b = dynamic_cast<ChromeHoverButton*>(view))
        return &b->layer();
    return nullptr;
}

void applyLayerBackground(QWidget* view, const DSColor& color)
{
    if (ViewLayer* layer = layerOf(view))
        layer->setBackgroundColor(color.current());
}

void applyDividerColor(QWidget* view)
{
    applyLayerBackground(view, DSPalette::border());
}

} // namespace davu
