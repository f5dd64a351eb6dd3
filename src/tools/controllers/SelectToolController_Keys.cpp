/*
 * Handles keys and chooses the pointer shape for the select tool. Keys act on the annotation
 * selected in the store, not on the target of a pointer gesture. The cursor follows the mode
 * during a drag; otherwise it tests handles before body, in the same order as mouseDown, so it
 * shows what a press at that spot would start. keyDown returns false for keys it leaves to others.
 */
#include "tools/controllers/SelectToolController.h"

#include "model/AnnotationStore.h"
#include "tools/geometry/FrameGeometry.h"
#include "tools/controllers/ToolContext.h"

#include <chrono>

namespace davu {

namespace {

// Stands in when a key event carries no timestamp. The steady clock does not jump when the system
// time is changed, but its start is arbitrary, so only differences between its values mean
// something.
double secondsNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool SelectToolController::keyDown(const ToolKeyEvent& key)
{
    // Each drag step rewrites the annotation from the copy taken at the press, so an edit made by
    // a key in between would be lost at the next step.
    if (m_dragging)
        return false;
    AnnotationStore& store = context().store();
    // Command combinations end in this block, so command with an arrow does not nudge. L counts
    // only without shift, alt or meta.
    if (key.command()) {
        const bool others = key.modifiers.testAnyFlags(Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!others && key.key == Qt::Key_L)
            return toggleSelectionLock();
        return false;
    }
    const auto selected = store.selectedAnnotationID() ? store.annotationWithID(*store.selectedAnnotationID())
                                                       : std::nullopt;
    switch (key.key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Delete is used here only for a selected vertex. Without one the key is refused and the
        // annotation stays.
        if (!selected || store.selectedVertexIndex() < 0)
            return false;
        store.deleteVertex(selected->id(), store.selectedVertexIndex());
        return true;
    case Qt::Key_Escape:
        // Escape belongs to this tool only in paste-style mode. There it counts as used even if no
        // exitPasteStyle callback is set.
        if (!context().toolState().hasAnnotationTapInterceptor())
            return false;
        if (context().exitPasteStyle)
            context().exitPasteStyle();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The event time is in milliseconds and nudge gets seconds, so 2500 becomes 2.5.
        return nudgeSelection(key.key, key.timestamp > 0 ? key.timestamp / 1000.0 : secondsNow(), key.shift());
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const auto* text = selected ? selected->as<FreeTextAnnotation>() : nullptr;
        // Only unlocked free text opens on Return, and not in paste-style mode, where a press
        // picks a style target instead.
        if (!text || text->isLocked || context().toolState().hasAnnotationTapInterceptor() || !context().editTextAtEnd)
            return false;
        context().editTextAtEnd(*text);
        return true;
    }
    default:
        return false;
    }
}

bool SelectToolController::toggleSelectionLock()
{
    AnnotationStore& store = context().store();
    const auto id = store.selectedAnnotationID();
    const auto a = id ? store.annotationWithID(*id) : std::nullopt;
    if (!a)
        return false;
    store.setLocked({a->id()}, !a->isLocked());
    return true;
}

bool SelectToolController::nudgeSelection(int key, double time, bool shift)
{
    AnnotationStore& store = context().store();
    const auto id = store.selectedAnnotationID();
    const auto a = id ? store.annotationWithID(*id) : std::nullopt;
    if (!a)
        return false;
    // The key counts as used although a locked annotation does not move.
    if (a->isLocked())
        return true;
    const double step = shift ? 10 : 1;
    // The step is first laid out as seen on screen, with y growing downwards, so Up is negative.
    QPointF screen;
    switch (key) {
    case Qt::Key_Left: screen = {-step, 0}; break;
    case Qt::Key_Right: screen = {step, 0}; break;
    case Qt::Key_Down: screen = {0, step}; break;
    case Qt::Key_Up: screen = {0, -step}; break;
    default: return false;
    }
    const auto page = annotationPage(*a);
    const int rotation = page ? GestureKit::pageRotation(context(), *page) : 0;
    // Turns the screen step into a page step, so that Left still moves left as seen on a rotated
    // page. If the page cannot be found, rotation 0 is assumed.
    const QPointF d = uprightDelta(rotation, screen.x(), screen.y());
    store.nudge({a->id()}, d.x(), d.y(), time);
    return true;
}

std::optional<QCursor> SelectToolController::cursor(const ToolMouse& mouse)
{
    if (context().toolState().hasAnnotationTapInterceptor())
        return std::nullopt;
    return ToolCursors::cursor(dragCursorKind(mouse));
}

std::optional<ToolCursorKind> SelectToolController::dragCursorKind(const ToolMouse& mouse) const
{
    if (m_dragging && m_targetID) {
        // The annotation's rotation is added so that the resize arrow follows a tilted frame: a
        // handle angle of 45 with a rotation of 30 gives 75.
        if (const auto* r = std::get_if<Resize>(&m_mode))
            return ToolCursorKind::resize(GestureKit::handleAngle(r->handle) + (m_original ? m_original->rotation() : 0));
        if (std::holds_alternative<Vertex>(m_mode) || std::holds_alternative<AddVertex>(m_mode))
            return ToolCursorKind::crosshair();
        if (std::holds_alternative<Move>(m_mode))
            return ToolCursorKind::move();
        if (std::holds_alternative<Rotate>(m_mode))
            return ToolCursorKind::rotate();
        return std::nullopt;
    }
    return hoverCursorKind(mouse.canvasPoint);
}

std::optional<ToolCursorKind> SelectToolController::hoverCursorKind(const QPointF& p) const
{
    const auto selected = selectedHandles();
    if (!selected)
        return std::nullopt;
    const auto& F = selected->handles.frame;
    // A locked frame offers no handles. On an unlocked one they are tested before the body, since
    // a press on a handle near the body must resize and not move.
    if (!F.locked) {
        using SelectionHandleLayout::HitKind;
        const auto hit = F.hitTestNearBody(p, selected->handles.realRect, GestureKit::handleRadius);
        switch (hit.kind) {
        case HitKind::handle: return ToolCursorKind::resize(GestureKit::handleAngle(hit.handle) + F.rotationDeg);
        case HitKind::knob: return ToolCursorKind::rotate();
        case HitKind::vertex: return ToolCursorKind::crosshair();
        case HitKind::plus: return ToolCursorKind::pointingHand();
        case HitKind::none: break;
        }
    }
    if (!selected->annotation.isLocked() && bodyContains(selected->annotation, selected->handles, p))
        return ToolCursorKind::move();
    return std::nullopt;
}

} // namespace davu
