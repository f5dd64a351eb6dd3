#pragma once
// A rounded card on the page background: surface fill, hairline border and,
// when elevated, a soft shadow. The owner lays it out.
#include "design/ViewLayer.h"

namespace davu {

class DSCardView : public DSLayerView {
public:
    DSCardView(qreal cornerRadius, bool elevated, QWidget* parent = nullptr);

    // The resting colours: surface fill and border.
    static void applyTheme(QWidget* card);
};

// The page background (the canvas colour), registered as a view's "bg" hook.
void applyCanvasBackground(QWidget* view);

} // namespace davu
