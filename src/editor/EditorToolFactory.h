#pragma once
// Where the editor gets its tool controllers from. Each controller family
// (one slot) is made once per editor, on first use, and kept; the family
// hooks reset a family's half-finished work when the user moves on and set a
// controller up for the exact tool being activated.
#include "model/EditorTool.h"
#include "model/ToolTraits.h"
#include "tools/controllers/ToolController.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace davu {

class MeasureToolControllerDelegate;
class PdfPage;
class ToolContext;

// What some controllers need of the editor beyond the tool context.
struct ToolServices {
    std::function<PdfPage(int)> pageAt;
    MeasureToolControllerDelegate* measureDelegate = nullptr;
    std::function<void(int, const QRectF&)> eraseText;
    // The editText and editImage tools' controller, made with the editor as its delegate.
    std::function<std::unique_ptr<ToolController>(ToolContext&)> makeTextEdit;
};

// The family that serves a tool; none for the one-shot tools that never
// install a controller of their own (chart, measureScale).
std::optional<ToolSlot> toolSlot(const EditorTool& tool);

// The one-shot tools run a command instead of becoming the current tool.
bool isOneShotTool(const EditorTool& tool);

namespace EditorToolFactory {

// A new controller of the tool's family; null for a family whose controller
// does not exist yet (the editor then leaves the pages to the pointer).
std::unique_ptr<ToolController> make(const EditorTool& tool, ToolContext& context,
                                     const ToolServices& services = {});

// Resets what a family holds half-done (a draft polygon, a shape preview, a
// measurement in progress, a marquee) when the user leaves it.
void leaveFamily(ToolSlot slot, ToolController& controller);

// Sets the controller up for this tool before it is installed (polygon or
// polyline, measurement mode, check or cross stamp, images-only editing).
void prepare(const EditorTool& tool, ToolController& controller);

} // namespace EditorToolFactory
} // namespace davu
