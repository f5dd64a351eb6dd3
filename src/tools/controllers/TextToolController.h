#pragma once

#include "tools/controllers/ToolController.h"

#include <QPointF>
#include <optional>

namespace davu {

struct FreeTextAnnotation;

// The text-box tool: a click opens the editor's inline text editor on the
// text box under the pointer, or on a new one at the clicked point. It
// creates nothing itself.
class TextToolController : public ToolController {
public:
    explicit TextToolController(ToolContext& context) : ToolController(context) {}

    void mouseDown(const ToolMouse& m) override;
    void mouseUp(const ToolMouse& m) override;

    // Bounds grown by 5 page points; rotation is not considered.
    static bool hitsFreeText(const FreeTextAnnotation& text, const QPointF& pdfPoint);

    // Release farther than this from the press (view points) is no click.
    static constexpr double clickTolerance = 6;

    std::optional<QPointF> downPoint;
};

} // namespace davu
