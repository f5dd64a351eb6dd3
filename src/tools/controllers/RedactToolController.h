#pragma once

#include "tools/controllers/RectDragToolController.h"

namespace davu {

// Adds a fully opaque redaction over the dragged rectangle.
class RedactToolController : public RectDragToolController {
public:
    explicit RedactToolController(ToolContext& context) : RectDragToolController(context, 6, Qt::black) {}

protected:
    void act(const QRectF& rect) override;
};

} // namespace davu
