/*
 * Switches the editor from one tool to the next. Activation first lets pure commands branch off,
 * then leaves the old tool's family, updates the shared tool state and selection, and finally
 * prepares and installs the new controller. Controllers are made on first use and kept by slot, so
 * tools with the same slot share one.
 */
#include "editor/EditorToolActivation.h"

#include "model/AnnotationStore.h"
#include "tools/controllers/GestureKit.h"
#include "tools/controllers/ToolContext.h"

namespace davu {

namespace {
using K = EditorTool::Kind;
using Step = ToolActivationStep;
} // namespace

EditorToolActivation::EditorToolActivation(ToolContext& context, Factory factory)
    : EditorToolActivation(context, std::move(factory), Editor{})
{
}

EditorToolActivation::EditorToolActivation(ToolContext& context, Factory factory, Editor editor)
    : m_context(context)
    , m_factory(std::move(factory))
    , m_editor(editor)
{
}

ToolController* EditorToolActivation::controller(ToolSlot slot) const
{
    const auto it = m_controllers.find(slot);
    return it == m_controllers.end() ? nullptr : it->second.get();
}

bool EditorToolActivation::undoBlockedByGesture() const
{
    return GestureKit::blocksUndo(m_context.store(), m_context.toolState(), m_installed);
}

// The factory sees only the tool that first needed the slot. If it yields nothing, nothing is kept
// and the next activation tries again.
ToolController* EditorToolActivation::ensure(ToolSlot slot, const EditorTool& tool)
{
    if (ToolController* existing = controller(slot))
        return existing;
    std::unique_ptr<ToolController> made = m_factory ? m_factory(tool, m_context) : nullptr;
    if (!made)
        return nullptr;
    return (m_controllers[slot] = std::move(made)).get();
}

void EditorToolActivation::install(ToolController* controller)
{
    // Null for a tool without a controller; the signal goes out all the same.
    m_installed = controller;
    emit controllerInstalled(controller);
}

void EditorToolActivation::leaveFamilies(const EditorTool& next)
{
    const EditorTool& current = m_currentTool;
    const std::optional<ToolSlot> from = toolSlot(current);
    // An empty slot differs from a filled one, so moving to a tool without a slot also counts as
    // leaving the family.
    const bool familyChanges = from != toolSlot(next);
    auto leave = [this](ToolSlot slot) {
        if (ToolController* c = controller(slot); c && leaveFamily)
            leaveFamily(slot, *c);
    };
    if (!from)
        return;
    switch (*from) {
    case ToolSlot::textEdit:
        if (familyChanges)
            leave(ToolSlot::textEdit);
        break;
    case ToolSlot::measure:
        if (familyChanges) {
            leave(ToolSlot::measure);
            emit measureFamilyLeft();
        }
        break;
    // A polygon and a polyline, or two shape types, do not share a draft.
    case ToolSlot::poly:
    case ToolSlot::shape:
        // Compares tools, not slots, so choosing the same tool again keeps its draft.
        if (!(next == current))
            leave(*from);
        break;
    case ToolSlot::multiSelect:
        if (familyChanges) {
            leave(ToolSlot::multiSelect);
            m_context.store().clearMultiSelection();
        }
        break;
    default:
        break;
    }
}

void EditorToolActivation::activate(const EditorTool& tool)
{
    // Sent for commands too, although they return below without changing the current tool.
    emit aboutToActivate(tool);

    const ToolTraits& traits = toolTraits(tool);
    // Commands that never become the current tool.
    if (traits.activation == Step::presentMeasureScale) {
        emit measureScaleWanted();
        return;
    }
    if (traits.activation == Step::openChartEditor) {
        emit chartEditorWanted();
        return;
    }

    // Must come before m_currentTool changes, since it compares that with the new tool.
    leaveFamilies(tool);
    m_currentTool = tool;
    AnnotationStore& store = m_context.store();
    // A vertex chosen under the previous tool is not carried over.
    store.setSelectedVertexIndex(-1);
    m_context.toolState().setCurrentTool(tool);

    const std::optional<ToolSlot> slot = traits.slot;
    if (!traits.keepsSelection)
        store.select(std::nullopt);

    ToolController* next = slot ? ensure(*slot, tool) : nullptr;
    // Runs at each activation, also for a reused controller, which may last have served another
    // tool of its slot, and before the controller is installed.
    if (next && prepare)
        prepare(tool, *next);
    install(next);

    // The tool is already current and its controller installed here, but activated is not sent for
    // it.
    if (traits.activation == Step::insertDate) {
        // The date box's insert activates the select tool when it is placed.
        emit dateInsertWanted();
        return;
    }
    if (traits.activation == Step::showEraseTextHint)
        emit eraseTextHintWanted();
    emit activated(tool);
}

} // namespace davu
