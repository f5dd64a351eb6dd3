// Vertex handles of the measurement tool: the draft's vertices and the active
// measurement's vertices can be pressed, dragged and clicked.
#include "tools/controllers/MeasureToolController.h"

#include "model/AnnotationStore.h"
#include "tools/controllers/MeasureToolControllerDelegate.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolPlacement.h"

namespace davu {

// Finds the handle nearest to a view point among the draft's vertices and those of the active
// measurement. Draft vertices are considered first and a later one must be strictly nearer, so a
// tie goes to the draft.
std::optional<MeasureToolController::HandleTarget> MeasureToolController::handleAt(const QPointF& q) const
{
    const auto view = context().pdfView();
    if (!view)
        return std::nullopt;
    std::optional<std::pair<HandleTarget, double>> best;
    auto consider = [&](const HandleTarget& target, const QPointF& shown) {
        const double d = ToolPlacement::distance(shown, q);
        if (d < handleHitRadius && (!best || d < best->second))
            best = std::pair{target, d};
    };
    if (isPolyMode() && currentPageIndex)
        for (size_t i = 0; i < vertices.size(); ++i)
            consider(DraftVertex{int(i)}, view->convertPointFromPage(*currentPageIndex, vertices[i]));
    // Calibration offers no measurement handles, so its line can start right on an existing
    // vertex.
    if (mode != Mode::calibrate)
        if (const auto m = activeMeasure(); m && view->hasPage(m->pageIndex))
            for (size_t i = 0; i < m->vertices.size(); ++i)
                consider(MeasureVertex{m->id, int(i)}, view->convertPointFromPage(int(m->pageIndex), m->vertices[i]));
    return best ? std::optional<HandleTarget>(best->first) : std::nullopt;
}

// Returns the vertex in page coordinates with its page. A target holds just an index, and an ID
// for stored measurements, so both are checked again against the current data.
std::optional<std::pair<QPointF, int>> MeasureToolController::handlePosition(const HandleTarget& target) const
{
    if (const auto* d = std::get_if<DraftVertex>(&target)) {
        if (currentPageIndex && d->index >= 0 && d->index < int(vertices.size()))
            return std::pair{vertices[size_t(d->index)], *currentPageIndex};
        return std::nullopt;
    }
    const auto& v = std::get<MeasureVertex>(target);
    const auto view = context().pdfView();
    const auto found = context().store().annotationWithID(v.id);
    const auto* m = found ? found->as<MeasureAnnotation>() : nullptr;
    if (!view || !m || !view->hasPage(m->pageIndex) || v.index < 0 || v.index >= int(m->vertices.size()))
        return std::nullopt;
    return std::pair{m->vertices[size_t(v.index)], int(m->pageIndex)};
}

bool MeasureToolController::pressHandle(const QPointF& q)
{
    const auto view = context().pdfView();
    const auto target = handleAt(q);
    const auto position = target ? handlePosition(*target) : std::nullopt;
    if (!view || !position)
        return false;
    press = Press::editing;
    editTarget = target;
    // Kept in view coordinates so that drags can add the pointer's movement to it. A vertex
    // pressed 5 points to its left stays 5 points right of the pointer, until snapping, turning or
    // clamping moves it.
    editHandleStart = view->convertPointFromPage(position->second, position->first);
    return true;
}

void MeasureToolController::dragPressedHandle(const QPointF& q)
{
    if (!pressMoved || !editTarget)
        return;
    // Must come before dragHandle, so that the updates of one drag fall inside a single continuous
    // change, which releaseHandle ends. Draft vertices are not in the store and need none.
    if (const auto* v = std::get_if<MeasureVertex>(&*editTarget))
        context().store().beginContinuousChange({v->id}, false);
    dragHandle(*editTarget, editHandleStart + (q - pressDown));
}

void MeasureToolController::dragHandle(const HandleTarget& target, const QPointF& v)
{
    // The anchor of angle snapping: the vertex before, or for the first the one after.
    auto anchorOf = [](const std::vector<QPointF>& points, int i) -> std::optional<QPointF> {
        if (i > 0)
            return points[size_t(i - 1)];
        if (points.size() >= 2)
            return points[1];
        return std::nullopt;
    };
    if (const auto* d = std::get_if<DraftVertex>(&target)) {
        if (!currentPageIndex || d->index < 0 || d->index >= int(vertices.size()))
            return;
        // The dragged vertex is excluded from snapping, or it would stick to its own old position.
        // The draft's other vertices remain targets.
        const auto p = placementPoint(v, *currentPageIndex, anchorOf(vertices, d->index), {std::nullopt, d->index});
        if (!p)
            return;
        vertices[size_t(d->index)] = *p;
        updatePreview();
        return;
    }
    const auto& mv = std::get<MeasureVertex>(target);
    const auto view = context().pdfView();
    const auto found = context().store().annotationWithID(mv.id);
    const auto* m = found ? found->as<MeasureAnnotation>() : nullptr;
    if (!view || !m || m->isLocked || mv.index < 0 || mv.index >= int(m->vertices.size()) ||
        !view->hasPage(m->pageIndex))
        return;
    // Here the whole measurement is excluded, so a stored vertex does not snap to its own
    // neighbours, as a draft vertex can.
    const auto p =
        placementPoint(v, int(m->pageIndex), anchorOf(m->vertices, mv.index), {m->id, std::nullopt});
    if (!p)
        return;
    // The change is made on a copy and handed over through updateAnnotation, so the store learns
    // of it; the bounds are recomputed to match the moved vertex.
    MeasureAnnotation moved = *m;
    moved.vertices[size_t(mv.index)] = *p;
    moved.bounds = moved.computedBounds();
    // Outside a running gesture the store records this change as its own undo step.
    context().store().updateAnnotation(moved.id, std::move(moved));
    refreshHUD();
}

void MeasureToolController::releaseHandle(const QPointF& q, int clicks)
{
    if (!editTarget)
        return;
    // Taken out by value first, because clickHandle may commit the draft, and that clears
    // editTarget through cancelDraft.
    const HandleTarget target = *std::exchange(editTarget, std::nullopt);
    // The same flag lets dragPressedHandle begin the continuous change, so a plain click neither
    // begins nor ends one.
    if (pressMoved) {
        if (std::holds_alternative<MeasureVertex>(target))
            context().store().endContinuousChange();
        refreshHUD();
        return;
    }
    clickHandle(q, target, clicks);
}

void MeasureToolController::clickHandle(const QPointF& q, const HandleTarget& target, int clicks)
{
    if (std::holds_alternative<MeasureVertex>(target)) {
        // Clicking a vertex of the active measurement starts or extends a draft there, and
        // snapping puts the new point exactly on that vertex. In distance mode the click has no
        // effect.
        if (isPolyMode())
            addVertex(q);
        return;
    }
    const int i = std::get<DraftVertex>(target).index;
    // A single click on the first vertex closes the shape. On the other vertices it takes a
    // double-click, which finishes a perimeter open and an area closed. Clicks on the vertices of
    // an angle draft do nothing.
    if (i == 0 && (mode == Mode::perimeter || mode == Mode::area) && vertices.size() >= 3) {
        candidate.reset();
        commit(true);
    } else if (clicks >= 2 && mode == Mode::perimeter && vertices.size() >= 2) {
        candidate.reset();
        commit(false);
    } else if (clicks >= 2 && mode == Mode::area && vertices.size() >= 3) {
        candidate.reset();
        commit(true);
    }
}

} // namespace davu
