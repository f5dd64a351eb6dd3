/*
 * Decides at the press what the gesture will act on. Paste-style mode comes first, then the
 * handles of the selected annotation, its body, the topmost annotation under the pointer, and
 * finally the empty page. Apart from selecting a newly hit annotation, the decision is only
 * recorded in members, which mouseDragged and mouseUp then act on.
 */
#include "tools/controllers/SelectToolController.h"

#include "model/AnnotationStore.h"
#include "tools/controllers/ToolContext.h"

namespace davu {

void SelectToolController::mouseDown(const ToolMouse& mouse)
{
    AnnotationStore& store = context().store();
    // A gesture still open from before is cancelled first, so the new press does not write into
    // its continuous change.
    if (m_trackpad.active || m_snapshotTaken)
        cancelInteraction();
    resetState();
    m_downView = mouse.viewPoint;
    m_downCanvas = mouse.canvasPoint;
    context().toolState().setInteracting(false);

    if (context().toolState().hasAnnotationTapInterceptor()) {
        m_pasteStyleArmed = true;
        m_pasteStyleHit = hitAnnotation(mouse.pageIndex, mouse.pdfPoint);
        return;
    }

    if (const auto selected = selectedHandles()) {
        const AnyAnnotation& A = selected->annotation;
        const auto& F = selected->handles.frame;
        // Handles and body are tested on the canvas, so the selection wins
        // even when the press was given to the neighbouring page.
        if (!F.locked) {
            using SelectionHandleLayout::HitKind;
            const auto hit = F.hitTestNearBody(mouse.canvasPoint, selected->handles.realRect, GestureKit::handleRadius);
            if (hit.kind != HitKind::none) {
                beginTarget(A, selected->page, mouse);
                switch (hit.kind) {
                case HitKind::handle: m_mode = Resize{hit.handle}; break;
                case HitKind::knob: beginRotate(A, F); break;
                case HitKind::vertex:
                    m_mode = Vertex{hit.index};
                    // This centre is on the canvas; mouseDragged adds the pointer travel to it.
                    m_vertexHandleStart = F.vertexCenters[size_t(hit.index)];
                    break;
                case HitKind::plus:
                    m_mode = AddVertex{hit.index};
                    m_plusCenter = F.plusCenters[size_t(hit.index)];
                    break;
                case HitKind::none: break;
                }
                return;
            }
        }
        if (bodyContains(A, selected->handles, mouse.canvasPoint)) {
            m_bodyHitID = A.id();
            m_wasSelectedOnDown = true;
            const QPointF onPage = GestureKit::viewToPage(context(), selected->page, mouse.viewPoint, mouse.pdfPoint);
            if (const auto top = hitAnnotation(A.pageIndex(), onPage); top && top->id() != A.id()) {
                // The selected annotation keeps the press even when another lies above it. With
                // the selection at index 2 and the hit at 5, a drag moves the selection, while a
                // plain click selects the upper one on release.
                const auto ia = store.indexOfAnnotation(A.id());
                const auto it = store.indexOfAnnotation(top->id());
                if (ia && it && *ia < *it)
                    m_overlayHit = top;
            }
            // A locked annotation gets no target, so a drag does nothing, but the recorded body
            // hit still lets a click open it.
            if (!A.isLocked()) {
                beginTarget(A, selected->page, mouse);
                m_mode = Move{};
            }
            return;
        }
    }

    const auto T = hitAnnotation(mouse.pageIndex, mouse.pdfPoint);
    if (!T) {
        // The selection is cleared only on release, and only if no drag followed.
        m_clickedEmpty = true;
        return;
    }
    // Must be read before select, after which the comparison would be true for every hit.
    m_wasSelectedOnDown = store.selectedAnnotationID() == T->id();
    store.select(T->id());
    m_bodyHitID = T->id();
    if (!T->isLocked()) {
        beginTarget(*T, mouse.pageIndex, mouse);
        m_mode = Move{};
    }
}

} // namespace davu
