#include "app/EditorToolFactory.h"

#include "tools/MultiSelectToolController.h"
#include "tools/SelectToolController.h"
#include "tools/ToolContext.h"

namespace davu {

std::optional<ToolSlot> toolSlot(const EditorTool& tool)
{
    using K = EditorTool::Kind;
    switch (tool.kind) {
    case K::select:
    case K::stamp:
    case K::image:
    case K::stampPicker:
    case K::sticker:
    case K::signature:
    case K::audio:
    case K::fileAttach:
    case K::password:
    case K::fillDate: return ToolSlot::select;
    case K::multiSelect: return ToolSlot::multiSelect;
    case K::pen:
    case K::highlighter:
    case K::marker: return ToolSlot::pen;
    case K::shape: return ToolSlot::shape;
    case K::text:
    case K::fillText: return ToolSlot::text;
    case K::eraser: return ToolSlot::eraser;
    case K::stickyNote: return ToolSlot::stickyNote;
    case K::textMarkup: return ToolSlot::markup;
    case K::polygon:
    case K::polyline: return ToolSlot::poly;
    case K::redact: return ToolSlot::redact;
    case K::eraseText: return ToolSlot::eraseText;
    case K::link: return ToolSlot::link;
    case K::fillCheckmark:
    case K::fillCross: return ToolSlot::fillStamp;
    case K::measureDistance:
    case K::measurePerimeter:
    case K::measureArea:
    case K::measureAngle: return ToolSlot::measure;
    case K::editText:
    case K::editImage: return ToolSlot::textEdit;
    case K::chart:
    case K::measureScale: return std::nullopt;
    }
    return std::nullopt;
}

bool isOneShotTool(const EditorTool& tool)
{
    using K = EditorTool::Kind;
    switch (tool.kind) {
    case K::image:
    case K::stampPicker:
    case K::sticker:
    case K::signature:
    case K::audio:
    case K::fileAttach:
    case K::password:
    case K::chart:
    case K::measureScale:
    case K::fillDate: return true;
    default: return false;
    }
}

namespace EditorToolFactory {

// One controller per slot; a slot without one installs none, so the pointer
// reaches the page view.
std::unique_ptr<ToolController> make(const EditorTool& tool, ToolContext& context)
{
    const std::optional<ToolSlot> slot = toolSlot(tool);
    if (!slot)
        return nullptr;
    switch (*slot) {
    case ToolSlot::select: return std::make_unique<SelectToolController>(context);
    case ToolSlot::multiSelect: return std::make_unique<MultiSelectToolController>(context);
    default: return nullptr;
    }
}

// The family resets go here with the controllers: poly resetDraft and
// setActivePoly(none); shape clearPreview and setActiveShape(none); measure
// cancelDraft and setActiveMeasure(none); multi-select reset.
void leaveFamily(ToolSlot slot, ToolController& controller)
{
    (void)slot;
    controller.cancelInteraction();
}

// Per-tool set-up goes here with the controllers: poly isClosed for polygon;
// measure mode (and a reset when it changed); fill stamp asset name and size
// 36; text edit imagesOnly.
void prepare(const EditorTool& tool, ToolController& controller)
{
    (void)tool;
    (void)controller;
}

} // namespace EditorToolFactory
} // namespace davu
