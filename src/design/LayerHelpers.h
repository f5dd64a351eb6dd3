#pragma once

#include "design/DSPalette.h"

class QWidget;

namespace davu {

class ViewLayer;

// The drawn layer of a design-system view, or none for other widgets.
ViewLayer* layerOf(QWidget* view);

// The body of "bg" theme hooks: the view's layer takes one palette colour as
// it resolves under the current drawing appearance.
void applyLayerBackground(QWidget* view, const DSColor& color);
// applyLayerBackground with the border colour.
void applyDividerColor(QWidget* view);

} // namespace davu
