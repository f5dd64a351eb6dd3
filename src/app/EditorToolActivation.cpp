/*
 * Switches the editor from one tool to another. activate ends pending text and paste-style work,
 * handles the kinds that are mere commands, leaves the old tool's family, updates the store and
 * tool state, then prepares and installs the controller for the new tool's slot. Controllers are
 * made on first use, owned by m_controllers and reused by every tool that shares the slot.
 */
#include "app/EditorToolActivation.h"

#include "model/AnnotationStore.h"
#include "tools/ToolContext.h"

namespace davu {

namespace {
using K = EditorTool::Kind;

// measureScale is not counted: activate treats it as a command and returns before families are
// compared.
bool isMeasureTool(const EditorTool& tool)
{
    return tool.kind == K::measureDistance || tool.kind == K::measurePerimeter || tool.kind == K::measureArea
        || tool.kind == K::measureAngle;
}

bool isTextEditTool(const EditorTool& tool) { return tool.kind == K::editText || tool.kind == K::editImage; }
} // namespace

EditorToolActivation::EditorToolActivation(ToolContext& context, Factory factory)
    : m_context(context)
    , m_factory(std::move(factory))
{
}

ToolController* EditorToolActivation::controller(ToolSlot slot) const
{
    const auto it = m_controllers.find(slot);
    return it == m_controllers.end() ? nullptr : it->second.get();
}

ToolController* EditorToolActivation::ensure(ToolSlot slot, const EditorTool& tool)
{
    // The existing controller is returned whichever tool it was made for: highlighter gets the one
    // made for pen. Differences between tools of a slot are left to prepare.
    if (ToolController* existing = controller(slot))
        return existing;
    std::unique_ptr<ToolController> made = m_factory ? m_factory(tool, m_context) : nullptr;
    // A null result is not stored, so the factory is asked again next time.
    if (!made)
        return nullptr;
    return (m_controllers[slot] = std::move(made)).get();
}

void EditorToolActivation::install(ToolController* controller)
{
    // Set before the hook runs, and null is passed on too, meaning that no controller handles the
    // tool.
    m_installed = controller;
    if (hooks.install)
        hooks.install(controller);
}

// Must run while m_currentTool still holds the old tool. A slot whose controller was never made is
// skipped.
void EditorToolActivation::leaveFamilies(const EditorTool& next)
{
    const EditorTool& current = m_currentTool;
    auto leave = [this](ToolSlot slot) {
        if (ToolController* c = controller(slot); c && leaveFamily)
            leaveFamily(slot, *c);
    };
    if (isTextEditTool(current) && !isTextEditTool(next))
        leave(ToolSlot::textEdit);
    // Moving inside the family, such as from distance to area, does not count as leaving.
    if (isMeasureTool(current) && !isMeasureTool(next)) {
        leave(ToolSlot::measure);
        if (hooks.leftMeasureFamily)
            hooks.leftMeasureFamily();
    }
    // Stricter than the families above: even polygon to polyline leaves, and only choosing the
    // same tool again does not.
    if ((current.kind == K::polygon || current.kind == K::polyline) && !(next == current))
        leave(ToolSlot::poly);
    if (current.kind == K::shape && !(next == current))
        leave(ToolSlot::shape);
    if (current.kind == K::multiSelect && next.kind != K::multiSelect) {
        leave(ToolSlot::multiSelect);
        m_context.store().clearMultiSelection();
    }
}

void EditorToolActivation::activate(const EditorTool& tool)
{
    if (hooks.finishFreeText)
        hooks.finishFreeText();
    if (tool.kind != K::select && hooks.isPasteStyleMode && hooks.isPasteStyleMode() && hooks.exitPasteStyle)
        hooks.exitPasteStyle();

    // Commands that never become the current tool.
    if (tool.kind == K::measureScale) {
        // Returning here leaves the current tool, its controller and the selection as they were.
        if (hooks.presentMeasureScale)
            hooks.presentMeasureScale();
        return;
    }
    if (tool.kind == K::chart) {
        if (hooks.openChartEditor)
            hooks.openChartEditor();
        return;
    }

    leaveFamilies(tool);
    m_currentTool = tool;
    AnnotationStore& store = m_context.store();
    // A vertex chosen under the previous tool is not carried over.
    store.setSelectedVertexIndex(-1);
    m_context.toolState().setCurrentTool(tool);

    const std::optional<ToolSlot> slot = toolSlot(tool);
    // Tools in the select slot, such as image or signature, keep the selected annotation; fillDate
    // shares the slot but drops it. A tool without a slot compares unequal and drops it too.
    const bool keepsSelection = slot == ToolSlot::select && tool.kind != K::fillDate;
    if (!keepsSelection)
        store.select(std::nullopt);

    ToolController* next = slot ? ensure(*slot, tool) : nullptr;
    // Set up before installing, so a shared controller does not go live with the previous tool's
    // settings.
    if (next && prepare)
        prepare(tool, *next);
    install(next);

    if (tool.kind == K::fillDate) {
        // The date box's insert activates the select tool when it is placed.
        if (hooks.insertDate)
            hooks.insertDate();
        // Skips afterActivate, which would otherwise report fillDate after the insert may already
        // have moved on to select.
        return;
    }
    if (tool.kind == K::eraseText && hooks.showEraseTextHint)
        hooks.showEraseTextHint();
    if (hooks.afterActivate)
        hooks.afterActivate(tool);
}

} // namespace davu
