/*
 * Turns the selected annotation, whether the angle comes from the rotation knob or from the
 * trackpad. Both routes end in applyRotation, which takes the whole turn since the start and
 * applies it to m_original. Measurements that rotate by vertices get new points around the centre;
 * other annotations get a new rotation value. beginTrackpadRotation sets up the state that a press
 * on the knob would otherwise provide.
 */
#include "tools/controllers/SelectToolController.h"

#include "model/AnnotationStore.h"
#include "tools/geometry/SelectionPolicy.h"
#include "tools/controllers/ToolContext.h"

#include <cmath>

namespace davu {

void SelectToolController::applyRotation(double degrees, bool shift)
{
    if (!m_targetID || !m_original)
        return;
    const auto* measure = m_rotByVertices ? m_original->as<MeasureAnnotation>() : nullptr;
    // For a vertex rotation the turn itself is snapped, otherwise the resulting rotation. With 30
    // degrees at the start and a turn of 58, the value to snap is 58 or 88.
    const auto [a, cardinal] =
        SelectionHandleLayout::snapRotation(shift, measure ? degrees : m_original->rotation() + degrees);
    const bool unchanged = measure ? a == 0 : a == m_original->rotation();
    // An unchanged angle opens no change in the store. Once one is open, a return to the starting
    // angle must still be written, or the angle of the previous step would remain.
    if (!(unchanged && !m_snapshotTaken)) {
        takeSnapshotIfNeeded();
        AnyAnnotation value = *m_original;
        if (measure && a != 0) {
            auto* m = value.as<MeasureAnnotation>();
            // The sign makes a positive angle clockwise on a page whose y axis points up: for a =
            // 90, an offset of (10, 0) from the centre becomes (0, -10).
            const double t = -a * M_PI / 180;
            const QPointF c = m_rotCenterPDF;
            for (QPointF& v : m->vertices) {
                const double dx = v.x() - c.x(), dy = v.y() - c.y();
                v = QPointF(c.x() + std::cos(t) * dx - std::sin(t) * dy, c.y() + std::sin(t) * dx + std::cos(t) * dy);
            }
            m->bounds = m->computedBounds();
        } else if (!measure) {
            value.base().rotation = a;
        }
        context().store().updateAnnotation(*m_targetID, std::move(value));
    }
    // Ticks only on arriving at a multiple of 90 degrees, not on each step that stays there.
    if (cardinal && !m_lastCardinal && onAlignmentTick)
        onAlignmentTick();
    m_lastCardinal = cardinal;
    if (AnnotationCanvasView* canvas = context().canvas())
        canvas->setDragLabel(GestureKit::angleLabel(a), AnnotationCanvasView::DragLabelKind::angle);
}

bool SelectToolController::beginTrackpadRotation(const QPointF& canvasPoint)
{
    const AnnotationStore& store = context().store();
    // A pointer gesture or a change already running in the store would mix its edits with the
    // rotation, so either one refuses the start.
    if (!std::holds_alternative<None>(m_mode) || m_dragging)
        return false;
    if (context().toolState().hasAnnotationTapInterceptor() || store.isContinuousChangeRunning())
        return false;
    const auto selected = selectedHandles();
    if (!selected)
        return false;
    const AnyAnnotation& a = selected->annotation;
    if (a.isLocked() || !SelectionPolicy::isRotatable(&a) || !bodyContains(a, selected->handles, canvasPoint))
        return false;
    resetState();
    m_targetID = a.id();
    m_original = a;
    m_targetPage = selected->page;
    m_mode = Rotate{};
    // The centre is kept twice: on the canvas for angles measured from the pointer, on the page
    // for turning vertices.
    m_rotCenter = selected->handles.frame.rect.center();
    m_rotCenterPDF = GestureKit::canvasToPage(context(), selected->page, m_rotCenter);
    m_rotByVertices = SelectionPolicy::rotatesByVertices(&a);
    // Starting from the present state keeps a rotation that begins at 0 or 90 degrees from ticking
    // at once.
    m_lastCardinal = SelectionHandleLayout::snapRotation(false, m_rotByVertices ? 0 : a.rotation()).second;
    m_trackpad.active = true;
    m_trackpad.engaged = false;
    m_trackpad.total = 0;
    return true;
}

bool SelectToolController::rotate(const ToolRotateGesture& gesture)
{
    return GestureKit::driveTrackpad(m_trackpad, gesture,
                                     {[this] { cancelInteraction(); },
                                      [this](QPointF p) { return beginTrackpadRotation(p); },
                                      [this] {
                                          // Until driveTrackpad makes this call the gesture does
                                          // not count as a drag, so keyDown still accepts keys.
                                          m_dragging = true;
                                          context().toolState().setInteracting(true);
                                      },
                                      [this](double total, bool shift) { applyRotation(total, shift); }});
}

} // namespace davu
