/*
 * Turns pointer travel into edits of the annotation taken at the press. mouseDragged first decides
 * whether the press has become a drag, then hands each step to the routine for the current mode.
 * The routines start again from m_original and the travel since the press, so rounding and
 * snapping do not pile up from step to step. They call takeSnapshotIfNeeded before writing to the
 * store, and mouseUp closes the change they leave open.
 */
#include "tools/controllers/SelectToolController.h"

#include "model/AnnotationStore.h"
#include "model/AnnotationTransforms.h"
#include "tools/controllers/SelectionActions.h"
#include "tools/geometry/SelectionPolicy.h"
#include "tools/controllers/ToolContext.h"

#include <cmath>

namespace davu {

void SelectToolController::mouseDragged(const ToolMouse& mouse)
{
    // In paste-style mode a drag moves nothing. Passing the threshold only drops the hit, so
    // mouseUp has no annotation left to hand to the interceptor.
    if (m_pasteStyleArmed) {
        if (GestureKit::passedThreshold(m_downView, mouse.viewPoint))
            m_pasteStyleHit.reset();
        return;
    }
    // Travel below the threshold leaves the gesture a click. Once m_dragging is set it stays set,
    // even if the pointer comes back to where it started.
    if (!m_dragging) {
        if (!GestureKit::passedThreshold(m_downView, mouse.viewPoint))
            return;
        m_dragging = true;
        if (!std::holds_alternative<None>(m_mode) && m_targetID)
            context().toolState().setInteracting(true);
        // A successful insert switches the mode to Vertex, so this same event already drags the
        // new vertex. After a refusal, None makes the rest of the drag do nothing.
        if (std::holds_alternative<AddVertex>(m_mode) && !insertPendingVertex())
            m_mode = None{};
    }
    if (!m_targetID || !m_original)
        return;
    const bool shift = mouse.event.shift();
    if (const auto* r = std::get_if<Resize>(&m_mode)) {
        dragResize(r->handle, mouse, shift, mouse.event.option());
    } else if (const auto* v = std::get_if<Vertex>(&m_mode)) {
        // The handle centre moves by the travel instead of jumping to the pointer, which keeps an
        // off-centre grab steady: centre at 100, pressed at 103, pointer now at 113 gives 110.
        const QPointF target = m_vertexHandleStart + (mouse.canvasPoint - m_downCanvas);
        if (m_original->is<MeasureAnnotation>())
            dragMeasureVertex(target, v->index);
        else if (m_original->isVertexEditable())
            dragVertex(target, v->index);
    } else if (std::holds_alternative<Move>(m_mode)) {
        dragMove(mouse);
    } else if (std::holds_alternative<Rotate>(m_mode)) {
        dragRotate(mouse, shift);
    }
}

void SelectToolController::dragMove(const ToolMouse& mouse)
{
    if (!m_targetID || !m_original || !m_targetPage)
        return;
    takeSnapshotIfNeeded();
    const QPointF d = pointerOnTargetPage(mouse) - m_downPDF;
    AnyAnnotation moved = translatedAnnotation(*m_original, d.x(), d.y());
    AnnotationCanvasView* canvas = context().canvas();
    const auto snap = canvas ? GestureKit::snapMoving(context(), int(moved.pageIndex()), {*m_targetID},
                                                      canvas->canvasRect(moved, *m_targetPage))
                             : std::nullopt;
    if (snap) {
        // The correction is a canvas distance. Converting two points and subtracting them cancels
        // the page origin and leaves the same distance in page units.
        const QPointF a = GestureKit::canvasToPage(context(), *m_targetPage, mouse.canvasPoint);
        const QPointF b = GestureKit::canvasToPage(context(), *m_targetPage, mouse.canvasPoint + snap->correction);
        const QPointF e = b - a;
        moved = translatedAnnotation(*m_original, d.x() + e.x(), d.y() + e.y());
        GestureKit::showGuides(canvas, snap->segments);
    } else {
        GestureKit::showGuides(canvas, {});
    }
    context().store().updateAnnotation(*m_targetID, std::move(moved));
}

void SelectToolController::dragResize(EditFrameHandle h, const ToolMouse& mouse, bool shift, bool option)
{
    if (!m_targetID || !m_original || !m_targetPage)
        return;
    const QRectF F = SelectionActions::contentRect(*m_original);
    const int pageRotation = GestureKit::pageRotation(context(), *m_targetPage);
    // The handle seen on screen is first translated for the page's rotation, then checked against
    // the frame's size. Without a usable handle the step ends before a change is opened in the
    // store.
    const EditFrameHandle h1 = SelectionHandleLayout::pageHandle(h, pageRotation);
    const auto h2 = SelectionHandleLayout::effectiveHandle(h1, F.width(), F.height());
    if (!h2)
        return;
    takeSnapshotIfNeeded();
    const QPointF d = pointerOnTargetPage(mouse) - m_downPDF;
    const bool degenerate = F.width() <= 0 || F.height() <= 0;
    const bool corner = *h2 == EditFrameHandle::nw || *h2 == EditFrameHandle::ne || *h2 == EditFrameHandle::se ||
                        *h2 == EditFrameHandle::sw;
    // A frame with an empty side has no meaningful ratio, so degenerate switches the aspect lock
    // off again below.
    const bool keepAspect = SelectionPolicy::locksAspectRatio(&*m_original) || (shift && corner);
    const double w = F.width() > 0 ? F.width() : 1;
    const double ht = F.height() > 0 ? F.height() : 1;
    const auto [sx, sy] = GestureKit::handleSigns(*h2);
    const double r = m_original->rotation() * M_PI / 180;
    // With option the centre stays put, so the size takes twice the travel: pulling an edge by 5
    // adds 5 on both sides.
    const double k = option ? 2 : 1;
    // Turns the page travel into the annotation's own axes. At a rotation of 90 degrees a travel
    // of (0, -10) becomes lx = 10, ly = 0.
    const double lx = k * (d.x() * std::cos(r) - d.y() * std::sin(r));
    const double ly = k * (d.x() * std::sin(r) + d.y() * std::cos(r));
    const QSizeF size = GestureKit::resizedSize(w, ht, sx, sy, lx, ly, keepAspect && !degenerate);
    const double W = size.width(), H = size.height();
    QPointF center(F.left() + w / 2, F.top() + ht / 2);
    // Without option the point opposite the handle must stay still, so the centre shifts by half
    // the growth. Unrotated, with sx = 1 and a width going from 100 to 120, it moves by -50 -
    // (-60) = 10.
    if (!option) {
        const double a = -r;
        auto R = [a](double u, double v) {
            return QPointF(u * std::cos(a) - v * std::sin(a), u * std::sin(a) + v * std::cos(a));
        };
        center += R(-sx * w / 2, -sy * ht / 2) - R(-sx * W / 2, -sy * H / 2);
    }
    AnyAnnotation result =
        SelectionActions::resizeContent(*m_original, QRectF(center.x() - W / 2, center.y() - H / 2, W, H));
    // Read before the result is moved into the store, because the size label still needs it.
    const QRectF b = result.bounds();
    context().store().updateAnnotation(*m_targetID, std::move(result));
    if (AnnotationCanvasView* canvas = context().canvas())
        canvas->setDragLabel(GestureKit::sizeLabel(b.width(), b.height(), pageRotation),
                             AnnotationCanvasView::DragLabelKind::size);
}

void SelectToolController::dragRotate(const ToolMouse& mouse, bool shift)
{
    // applyRotation adds this angle to the rotation at the press, so it has to be the whole turn
    // so far and not the change since the last event.
    applyRotation(m_rotation.step(m_rotCenter, mouse.canvasPoint), shift);
}

} // namespace davu
