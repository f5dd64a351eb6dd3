#pragma once

#include "tools/controllers/RectDragToolController.h"

#include <functional>

namespace davu {

// Hands the dragged rectangle to the editor, which removes the page text
// inside it. The editor runs those edits through EraseTextEditQueue so that
// two quick drags never write the file at once.
class EraseTextToolController : public RectDragToolController {
public:
    explicit EraseTextToolController(ToolContext& context, std::function<void(int, const QRectF&)> onErase = {})
        : RectDragToolController(context, 2, QColor(255, 59, 48)), onErase(std::move(onErase))
    {
    }

    std::function<void(int pageIndex, const QRectF& rect)> onErase;

protected:
    void act(const QRectF& rect) override;
};

} // namespace davu
