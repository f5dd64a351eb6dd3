/*
 * Turns a tool's traits row into a controller and adjusts that controller as tools change. The
 * family and the set-up both come from toolTraits(), so a tool is described in one place. make()
 * builds a controller that knows its family but not the exact tool; prepare() then writes the
 * values that differ between tools sharing it, and leaveFamily() clears drafts and active items
 * before another family takes over. No state is kept here: the caller owns what make() returns and
 * passes it back by reference to the other two.
 */
#include "editor/EditorToolFactory.h"

#include "pageedit/TextEditToolController.h"
#include "tools/controllers/EraseTextToolController.h"
#include "tools/controllers/EraserToolController.h"
#include "tools/controllers/FillStampToolController.h"
#include "tools/controllers/LinkToolController.h"
#include "tools/controllers/MeasureToolController.h"
#include "tools/controllers/PenToolController.h"
#include "tools/controllers/PolyToolController.h"
#include "tools/controllers/RedactToolController.h"
#include "tools/controllers/ShapeToolController.h"
#include "tools/controllers/StickyNoteToolController.h"
#include "tools/controllers/TextMarkupToolController.h"
#include "tools/controllers/TextToolController.h"
#include "tools/controllers/MultiSelectToolController.h"
#include "tools/controllers/SelectToolController.h"
#include "platform/pdf/PdfPage.h"
#include "tools/controllers/ToolContext.h"

namespace davu {

std::optional<ToolSlot> toolSlot(const EditorTool& tool) { return toolTraits(tool).slot; }

bool isOneShotTool(const EditorTool& tool) { return toolTraits(tool).isOneShot(); }

namespace EditorToolFactory {

// One controller per slot; a slot without one installs none, so the pointer
// reaches the page view.
std::unique_ptr<ToolController> make(const EditorTool& tool, ToolContext& context, const ToolServices& services)
{
    // The tool is used only to find its slot, so two tools of one family get identical controllers
    // here. What tells them apart is written by prepare(), which therefore has to run before the
    // controller is used for a tool.
    const std::optional<ToolSlot> slot = toolSlot(tool);
    if (!slot)
        return nullptr;
    switch (*slot) {
    case ToolSlot::select: return std::make_unique<SelectToolController>(context);
    case ToolSlot::multiSelect: return std::make_unique<MultiSelectToolController>(context);
    case ToolSlot::pen: return std::make_unique<PenToolController>(context);
    case ToolSlot::shape: return std::make_unique<ShapeToolController>(context);
    case ToolSlot::text: return std::make_unique<TextToolController>(context);
    case ToolSlot::eraser: return std::make_unique<EraserToolController>(context);
    case ToolSlot::stickyNote: return std::make_unique<StickyNoteToolController>(context);
    // The function is handed on as given; with default services it is empty and the controller is
    // still made.
    case ToolSlot::markup: return std::make_unique<TextMarkupToolController>(context, services.pageAt);
    case ToolSlot::poly: return std::make_unique<PolyToolController>(context);
    case ToolSlot::redact: return std::make_unique<RedactToolController>(context);
    case ToolSlot::eraseText: return std::make_unique<EraseTextToolController>(context, services.eraseText);
    case ToolSlot::link: return std::make_unique<LinkToolController>(context);
    case ToolSlot::fillStamp: return std::make_unique<FillStampToolController>(context);
    case ToolSlot::measure: {
        auto measure = std::make_unique<MeasureToolController>(context);
        // A plain pointer that the services do not own, null with default services.
        measure->delegate = services.measureDelegate;
        return measure;
    }
    // Tested first because calling an empty std::function throws. Without the function the result
    // is null, as for a tool that has no slot.
    case ToolSlot::textEdit: return services.makeTextEdit ? services.makeTextEdit(context) : nullptr;
    }
    // Each case above returns, so only a slot value not listed there gets this far.
    return nullptr;
}

// The family resets go here with the controllers: poly resetDraft and
// setActivePoly(none); shape clearPreview and setActiveShape(none); measure
// cancelDraft and setActiveMeasure(none); multi-select reset.
void leaveFamily(ToolSlot slot, ToolController& controller)
{
    // Done for every family. Those that end in the default case below need nothing more than this.
    controller.cancelInteraction();
    switch (slot) {
    case ToolSlot::poly:
        // EditorToolActivation accepts another factory, so the controller held for a slot need not
        // be of the family's usual type. The cast then gives null and the family's own reset is
        // skipped; the same holds for the other casts here and in prepare().
        if (auto* poly = dynamic_cast<PolyToolController*>(&controller)) {
            poly->cancelDraft();
            poly->setActivePoly(std::nullopt);
        }
        break;
    case ToolSlot::shape:
        // The line or arrow just drawn keeps its endpoint handles only while
        // its tool can drag them.
        if (auto* shape = dynamic_cast<ShapeToolController*>(&controller)) {
            shape->reset();
            // Clearing the id is separate from reset(): the first drops the reference to a
            // finished shape, the second the work in progress.
            shape->setActiveShapeID(std::nullopt);
        }
        break;
    case ToolSlot::measure:
        if (auto* measure = dynamic_cast<MeasureToolController*>(&controller)) {
            measure->cancelDraft();
            measure->setActiveMeasure(std::nullopt);
        }
        break;
    default:
        break;
    }
}

// The family's set-up for the tool, as the tool's row says: poly isClosed;
// measure mode (and a reset when it changed); fill stamp asset name and size
// 36; text edit mode.
void prepare(const EditorTool& tool, ToolController& controller)
{
    const ToolTraits& traits = toolTraits(tool);
    if (traits.measures) {
        if (auto* measure = dynamic_cast<MeasureToolController*>(&controller))
            measure->setMode(MeasureToolController::modeFor(*traits.measures));
        // Returns even when the cast failed: a measuring tool is described by its measures value
        // alone, and its setup value is not looked at.
        return;
    }
    switch (traits.setup) {
    case ToolSetup::none: break;
    case ToolSetup::closedPath:
    case ToolSetup::openPath:
        if (auto* poly = dynamic_cast<PolyToolController*>(&controller))
            poly->isClosed = traits.setup == ToolSetup::closedPath;
        break;
    case ToolSetup::editText:
    case ToolSetup::editImage:
        // Both tools share one controller, so the mode is passed each time and not only when it
        // differs from the default.
        if (auto* edit = dynamic_cast<TextEditToolController*>(&controller))
            edit->activate(traits.setup == ToolSetup::editText ? TextEditToolController::Mode::editText
                                                               : TextEditToolController::Mode::editImage);
        break;
    case ToolSetup::checkStamp:
    case ToolSetup::crossStamp:
        if (auto* stamp = dynamic_cast<FillStampToolController*>(&controller)) {
            stamp->imageAssetName = traits.setup == ToolSetup::checkStamp ? FillStampToolController::checkAsset
                                                                          : FillStampToolController::crossAsset;
            // Set on every call, so a size changed in the meantime returns to 36 when a stamp tool
            // is prepared again.
            stamp->stampSize = 36;
        }
        break;
    }
}

} // namespace EditorToolFactory
} // namespace davu
