#pragma once

#include "tools/controllers/RectDragToolController.h"

namespace davu {

// Hands the dragged rectangle to the editor's link dialog.
class LinkToolController : public RectDragToolController {
public:
    explicit LinkToolController(ToolContext& context) : RectDragToolController(context, 8, QColor(0, 122, 255)) {}

protected:
    void act(const QRectF& rect) override;
};

} // namespace davu
