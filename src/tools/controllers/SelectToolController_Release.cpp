/*
 * Ends the pointer gesture and tells a finished drag from a click. A drag is closed in the store,
 * whereas a click clears the selection, selects the annotation lying over the selected one, or
 * opens what was hit. Opening goes through callbacks of the ToolContext, each of which may be
 * unset. Edits belonging to the gesture have to come before endContinuousChange, or they would
 * fall outside its undo step.
 */
#include "tools/controllers/SelectToolController.h"

#include "model/AnnotationStore.h"
#include "model/AnnotationTransforms.h"
#include "tools/controllers/ToolContext.h"

namespace davu {

void SelectToolController::mouseUp(const ToolMouse& mouse)
{
    AnnotationStore& store = context().store();
    // The hit is empty if the press met no annotation or the pointer travelled too far; the mode
    // is then left as it was.
    if (m_pasteStyleArmed) {
        if (m_pasteStyleHit)
            context().toolState().interceptTap(*m_pasteStyleHit);
        resetState();
        return;
    }
    if (!m_dragging) {
        // A click on a plus inserts the vertex without a drag. Success turns the mode into Vertex,
        // so the next test sees the new vertex.
        if (std::holds_alternative<AddVertex>(m_mode))
            insertPendingVertex();
        if (const auto* v = std::get_if<Vertex>(&m_mode))
            store.setSelectedVertexIndex(v->index);
    }
    // The page is settled here, while the continuous change is still open, so that move and page
    // change are undone together.
    if (std::holds_alternative<Move>(m_mode) && m_dragging && m_targetID)
        if (const auto current = store.annotationWithID(*m_targetID))
            moveToPageUnderCenter(*m_targetID, *current);
    if (m_snapshotTaken) {
        m_snapshotTaken = false;
        store.endContinuousChange();
    }
    if (AnnotationCanvasView* canvas = context().canvas())
        canvas->clearDragFeedback();
    context().toolState().setInteracting(false);
    if (m_dragging) {
        resetState();
        return;
    }
    if (m_clickedEmpty) {
        store.select(std::nullopt);
        resetState();
        return;
    }
    if (m_overlayHit) {
        const AnyAnnotation overlay = *m_overlayHit;
        store.select(overlay.id());
        openOnClick(overlay, mouse);
        resetState();
        return;
    }
    // Read again from the store by ID, so the click opens the current state, or nothing if the
    // annotation has gone.
    const auto body = m_bodyHitID ? store.annotationWithID(*m_bodyHitID) : std::nullopt;
    if (body) {
        // A click on the body of an already selected annotation drops its vertex selection. A
        // press on a vertex handle records no body hit, so the index set above survives.
        if (m_wasSelectedOnDown)
            store.setSelectedVertexIndex(-1);
        openOnClick(*body, mouse);
    }
    resetState();
}

void SelectToolController::moveToPageUnderCenter(const QUuid& id, const AnyAnnotation& a)
{
    const auto view = context().pdfView();
    if (!view || !view->hasPage(a.pageIndex()))
        return;
    const int oldPage = int(a.pageIndex());
    const QPointF center = a.bounds().center();
    const QPointF viewPoint = view->convertPointFromPage(oldPage, center);
    const auto target = view->pageForPoint(viewPoint, true);
    if (!target || *target == oldPage)
        return;
    // Both points are the same spot in the view, expressed on two pages. If the centre (50, 780)
    // reads (50, 20) on the target page, the offset is (0, -760) and the centre stays where it was
    // on screen.
    const QPointF offset = view->convertPointToPage(*target, viewPoint) - center;
    AnyAnnotation moved = translatedAnnotation(a, offset.x(), offset.y());
    // The shifted coordinates are only valid on the target page, so the index must change together
    // with them.
    moved.base().pageIndex = *target;
    context().store().updateAnnotation(id, std::move(moved));
}

bool SelectToolController::opensOnSingleClick(const AnyAnnotation& a)
{
    return a.is<StickyNoteAnnotation>() || a.is<AudioAnnotation>() || a.is<FileAttachAnnotation>() ||
           a.is<LinkAnnotation>();
}

void SelectToolController::openOnClick(const AnyAnnotation& a, const ToolMouse& mouse)
{
    const ToolContext& c = context();
    // The first click of a double click arrives with count 1. Charts and text ignore it and wait
    // for the second, while markers open on it and ignore the second.
    if (mouse.event.clickCount == 2) {
        if (const auto* chart = a.as<ChartAnnotation>(); chart && !chart->isLocked) {
            if (c.openChart)
                c.openChart(*chart);
        } else if (const auto* text = a.as<FreeTextAnnotation>(); text && !text->isLocked) {
            QPointF point = mouse.pdfPoint;
            // The pointer may be over a neighbouring page, so its position is converted to the
            // page that holds the text.
            if (const auto page = annotationPage(a))
                point = GestureKit::viewToPage(c, *page, mouse.viewPoint, mouse.pdfPoint);
            if (c.requestTextEditor)
                c.requestTextEditor(*text, point, int(text->pageIndex));
        }
    } else if (mouse.event.clickCount == 1 && opensOnSingleClick(a)) {
        openMarker(a);
    }
}

void SelectToolController::openMarker(const AnyAnnotation& a)
{
    const ToolContext& c = context();
    if (const auto* note = a.as<StickyNoteAnnotation>()) {
        // A locked note does not open, whereas audio, file and link markers open whether locked or
        // not.
        if (!note->isLocked && c.requestNoteEditor)
            c.requestNoteEditor(*note, note->bounds.center(), int(note->pageIndex));
    } else if (const auto* audio = a.as<AudioAnnotation>()) {
        if (c.openAudioMarker)
            c.openAudioMarker(*audio);
    } else if (const auto* file = a.as<FileAttachAnnotation>()) {
        if (c.openFileMarker)
            c.openFileMarker(*file);
    } else if (const auto* link = a.as<LinkAnnotation>()) {
        if (c.openLink)
            c.openLink(*link);
    }
}

} // namespace davu
