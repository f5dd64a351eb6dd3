/*
 * Builds a draft from clicks, stores it as one annotation and then lets its vertices be dragged. A
 * press either grabs a handle or stays pending until the drag or release shows what it meant.
 * Draft and stored vertices are in page space, while hit tests and drag offsets are in view
 * points, so reach does not change with zoom. The first accepted point claims a page and the draft
 * stays on it. Each change to the draft is copied to the canvas preview, and finishing or
 * cancelling clears both.
 */
#include "tools/controllers/PolyToolController.h"

#include "model/AnnotationStore.h"
#include "model/ModelHelpers.h"
#include "model/PointGeometry.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolPlacement.h"

namespace davu {

namespace {

// Vertices are stored unrotated, with the rotation applied about the centre of the bounds. Handles
// have to be tested where the page shows them, hence the turned copy.
std::vector<QPointF> shownVertices(const PolyShapeAnnotation& poly)
{
    const QPointF c = poly.bounds.center();
    return rotatePoints(poly.vertices, poly.rotation, c.x(), c.y());
}

} // namespace

// The id can outlive its annotation, which may be removed or locked meanwhile, so it is looked up
// on each call. The result is a copy; changes have to go through the store.
std::optional<PolyShapeAnnotation> PolyToolController::activePoly() const
{
    if (!activePolyID)
        return std::nullopt;
    const auto found = context().store().annotationWithID(*activePolyID);
    const auto* poly = found ? found->as<PolyShapeAnnotation>() : nullptr;
    if (!poly || poly->isLocked)
        return std::nullopt;
    return *poly;
}

void PolyToolController::setActivePoly(const std::optional<QUuid>& id)
{
    // The canvas gets the same id, so both agree on which polygon shows its vertices for editing.
    // Assigning activePolyID directly would skip that.
    activePolyID = id;
    ToolPlacement::setVertexEditActive(context().canvas(), id);
}

std::optional<QPointF> PolyToolController::clampedOnPage(const QPointF& viewPoint, int pageNo) const
{
    const auto view = context().pdfView();
    if (!view || !view->hasPage(pageNo))
        return std::nullopt;
    return ToolPlacement::clampToBox(view->convertPointToPage(pageNo, viewPoint), view->pageGeometry(pageNo).box);
}

std::optional<PolyToolController::HandleTarget> PolyToolController::handleTarget(const QPointF& p) const
{
    const auto view = context().pdfView();
    if (!view)
        return std::nullopt;
    std::optional<std::pair<HandleTarget, double>> best;
    auto consider = [&](const HandleTarget& target, const QPointF& shown) {
        const double d = ToolPlacement::distance(shown, p);
        // The nearest handle inside the radius wins. On a tie the one considered first stays, so a
        // draft vertex beats a vertex of the active polygon.
        if (d < handleHitRadius && (!best || d < best->second))
            best = std::pair{target, d};
    };
    if (page)
        for (size_t i = 0; i < vertices.size(); ++i)
            consider(DraftVertex{int(i)}, view->convertPointFromPage(*page, vertices[i]));
    if (const auto poly = activePoly(); poly && view->hasPage(poly->pageIndex)) {
        const auto shown = shownVertices(*poly);
        for (size_t i = 0; i < shown.size(); ++i)
            consider(PolyVertex{poly->id, int(i)}, view->convertPointFromPage(int(poly->pageIndex), shown[i]));
    }
    return best ? std::optional<HandleTarget>(best->first) : std::nullopt;
}

std::optional<std::pair<QPointF, int>> PolyToolController::handlePosition(const HandleTarget& target) const
{
    if (const auto* d = std::get_if<DraftVertex>(&target)) {
        // The index is checked again because the target may have been found before vertices were
        // removed.
        if (page && d->index >= 0 && d->index < int(vertices.size()))
            return std::pair{vertices[size_t(d->index)], *page};
        return std::nullopt;
    }
    const auto& v = std::get<PolyVertex>(target);
    const auto view = context().pdfView();
    const auto found = context().store().annotationWithID(v.id);
    const auto* poly = found ? found->as<PolyShapeAnnotation>() : nullptr;
    if (!view || !poly || !view->hasPage(poly->pageIndex))
        return std::nullopt;
    const auto shown = shownVertices(*poly);
    if (v.index < 0 || v.index >= int(shown.size()))
        return std::nullopt;
    return std::pair{shown[size_t(v.index)], int(poly->pageIndex)};
}

void PolyToolController::mouseDown(const ToolMouse& m)
{
    pressDown = m.viewPoint;
    pressMoved = false;
    const auto view = context().pdfView();
    const auto target = handleTarget(pressDown);
    const auto position = target ? handlePosition(*target) : std::nullopt;
    if (target && position && view) {
        press = Press::editing;
        editTarget = target;
        // The start is the handle's own position, not the pointer's. Drags add the pointer's
        // offset to it, so grabbing a handle 5 points off its centre does not make it jump.
        editHandleStart = view->convertPointFromPage(position->second, position->first);
    } else {
        press = Press::pending;
    }
}

void PolyToolController::mouseDragged(const ToolMouse& m)
{
    // Once set, this holds until the next press. A drag that returns to its start still counts as
    // a drag, while a tremble under 3 points remains a click.
    if (ToolPlacement::distance(pressDown, m.viewPoint) >= editDeadZone)
        pressMoved = true;
    if (!pressMoved)
        return;
    if (press == Press::pending) {
        // A drag with no vertices yet begins a new draft, so the polygon added before gives up its
        // handles.
        if (vertices.empty())
            setActivePoly(std::nullopt);
        if (claimPage(m.viewPoint))
            updateCandidate(m.viewPoint);
    } else if (press == Press::editing && editTarget) {
        if (const auto* v = std::get_if<PolyVertex>(&*editTarget))
            context().store().beginContinuousChange({v->id}, false);
        moveHandle(*editTarget, editHandleStart + (m.viewPoint - pressDown));
    }
}

void PolyToolController::mouseUp(const ToolMouse& m)
{
    const int clicks = m.event.clickCount;
    if (press == Press::pending) {
        // The first click of the pair has already placed its vertex, so the second only finishes
        // and adds no duplicate.
        if (clicks >= 2) {
            finishDraft();
        } else if (pressMoved) {
            // A press-drag-release places one vertex, where the pointer was released; the press
            // point itself is not added. If the drag never reached a page, nothing is placed.
            candidate.reset();
            if (page)
                addVertex(m.viewPoint);
        } else if (vertices.empty() && activePoly()) {
            // With no draft open, a click beside the active polygon only deselects it. The next
            // click starts a draft.
            setActivePoly(std::nullopt);
        } else {
            addVertex(m.viewPoint);
        }
    } else if (press == Press::editing) {
        // The target is taken out before finishDraft runs, so no edit is left pointing at vertices
        // that are about to be cleared.
        const auto target = std::exchange(editTarget, std::nullopt);
        if (target && pressMoved) {
            // Only drags of a stored polygon opened a continuous change; draft vertices are not in
            // the store yet.
            if (std::holds_alternative<PolyVertex>(*target))
                context().store().endContinuousChange();
        } else if (target) {
            // A still click on a draft vertex lands here and not in the pending branch. A double
            // click on one spot therefore ends the draft through clicks > 1, since its second
            // press hits the vertex just placed. A single click on the first vertex closes a
            // polygon only from three vertices on.
            if (const auto* d = std::get_if<DraftVertex>(&*target);
                d && ((d->index == 0 && isClosed && vertices.size() > 2) || clicks > 1))
                finishDraft();
        }
    }
    press = Press::none;
}

void PolyToolController::mouseMoved(const ToolMouse& m)
{
    const auto view = context().pdfView();
    if (vertices.empty() || !page || !view)
        return;
    // Over another page the candidate keeps its last position instead of jumping to that page's
    // edge.
    if (view->pageForPoint(m.viewPoint, true) == page)
        updateCandidate(m.viewPoint);
}

void PolyToolController::addVertex(const QPointF& v)
{
    if (vertices.empty())
        setActivePoly(std::nullopt);
    const auto view = context().pdfView();
    if (!view || !claimPage(v) || !page)
        return;
    // Presses within handleHitRadius of the first vertex are already taken as edits. This test
    // catches clicks a little further out, such as 13 view points away, and drags released near
    // that vertex.
    if (isClosed && vertices.size() > 2 &&
        ToolPlacement::distance(v, view->convertPointFromPage(*page, vertices.front())) < closeThreshold) {
        finishDraft();
        return;
    }
    if (const auto p = clampedOnPage(v, *page))
        vertices.push_back(*p);
    candidate.reset();
    syncPreview();
}

bool PolyToolController::claimPage(const QPointF& viewPoint)
{
    const auto view = context().pdfView();
    const auto p = view ? view->pageForPoint(viewPoint, true) : std::nullopt;
    if (!p)
        return false;
    // The first point on a page claims it for the draft; points on other pages are then refused.
    // The claim lasts until the draft is cancelled or finished, or its last vertex is deleted.
    if (!page) {
        page = *p;
        pageIndex = *p;
    }
    return *p == *page;
}

void PolyToolController::updateCandidate(const QPointF& viewPoint)
{
    if (!page)
        return;
    if (const auto p = clampedOnPage(viewPoint, *page)) {
        candidate = *p;
        syncPreview();
    }
}

void PolyToolController::moveHandle(const HandleTarget& target, const QPointF& viewPoint)
{
    if (const auto* d = std::get_if<DraftVertex>(&target)) {
        if (page && d->index >= 0 && d->index < int(vertices.size()))
            if (const auto p = clampedOnPage(viewPoint, *page)) {
                vertices[size_t(d->index)] = *p;
                syncPreview();
            }
        return;
    }
    const auto& v = std::get<PolyVertex>(target);
    const auto found = context().store().annotationWithID(v.id);
    const auto* poly = found ? found->as<PolyShapeAnnotation>() : nullptr;
    if (!poly || poly->isLocked || v.index < 0 || v.index >= int(poly->vertices.size()))
        return;
    // The store is given the point as shown on the page, not turned back into the polygon's
    // unrotated frame.
    if (const auto p = clampedOnPage(viewPoint, int(poly->pageIndex)))
        context().store().moveVertex(v.id, v.index, *p);
}

// A draft with too few vertices is dropped, not kept open: a polygon with two vertices disappears,
// while a polyline with two is stored.
void PolyToolController::finishDraft()
{
    const size_t minimum = isClosed ? 3 : 2;
    if (page && vertices.size() >= minimum) {
        const ToolDefaults defaults = context().toolState().currentToolDefaults();
        PolyShapeAnnotation poly;
        static_cast<AnnotationBase&>(poly) = AnnotationBase::fresh(pageIndex);
        poly.vertices = vertices;
        poly.isClosed = isClosed;
        poly.lineWidth = defaults.lineWidth;
        poly.color = defaults.color;
        poly.opacity = defaults.opacity;
        poly.borderStyle = defaults.borderStyle;
        poly.fillColor = isClosed ? defaults.fillColor : std::nullopt;
        poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, poly.lineWidth);
        // The id is copied first because the annotation is moved into the store. It is made active
        // only after being added, so that activePoly can find it.
        const QUuid id = poly.id;
        context().store().addAnnotation(std::move(poly));
        setActivePoly(id);
    }
    // This clears the draft but leaves activePolyID alone, so the new polygon keeps its handles.
    cancelDraft();
}

// Returns whether the key was used. An open draft takes precedence over the active polygon for
// Escape and the delete keys.
bool PolyToolController::keyDown(const ToolKeyEvent& key)
{
    switch (key.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (vertices.empty())
            return false;
        finishDraft();
        return true;
    case Qt::Key_Escape:
        if (!vertices.empty()) {
            cancelDraft();
            return true;
        }
        if (activePolyID) {
            setActivePoly(std::nullopt);
            return true;
        }
        return false;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!vertices.empty()) {
            vertices.pop_back();
            candidate.reset();
            // With no vertices left the page is released, so the next click may start on another
            // one.
            if (vertices.empty())
                page.reset();
            syncPreview();
            return true;
        }
        if (const auto poly = activePoly()) {
            // Deselecting first keeps the canvas from holding the id of a removed polygon.
            setActivePoly(std::nullopt);
            context().store().removeAnnotation(poly->id);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void PolyToolController::cancelDraft()
{
    vertices.clear();
    candidate.reset();
    page.reset();
    press = Press::none;
    editTarget.reset();
    if (auto* canvas = context().canvas()) {
        canvas->polyPreviewVertices.reset();
        canvas->polyPreviewCandidate.reset();
        canvas->polyPreviewPage.reset();
        canvas->setNeedsDisplay();
    }
}

void PolyToolController::syncPreview()
{
    auto* canvas = context().canvas();
    if (!canvas)
        return;
    const ToolDefaults defaults = context().toolState().currentToolDefaults();
    canvas->polyPreviewVertices =
        vertices.empty() ? std::nullopt : std::optional<std::vector<QPointF>>(vertices);
    canvas->polyPreviewCandidate = candidate;
    canvas->polyPreviewClosed = isClosed;
    QColor colour = colorFromHex(defaults.color).value_or(QColor(0, 122, 255));
    // The preview is drawn opaque; the tool's opacity applies only to the stored shape.
    colour.setAlphaF(1);
    canvas->polyPreviewColor = colour;
    canvas->polyPreviewLineWidth = defaults.lineWidth;
    canvas->polyPreviewPage = page;
    canvas->setNeedsDisplay();
}

} // namespace davu
