/*
 * Turns mouse and key input into stored measurements. mouseDown chooses a Press state, and the
 * drag and release handlers act on it: moving a vertex handle, drawing a distance in one drag, or
 * collecting the vertices of a perimeter, area or angle over several clicks. The draft lives in
 * vertices, candidate and currentPageIndex, in page coordinates, while pointer positions and reach
 * distances are in view coordinates. placementPoint converts between the two, commit stores the
 * finished draft, and updatePreview and clearPreview bring the canvas and the heads-up display up
 * to date.
 */
#include "tools/controllers/MeasureToolController.h"

#include "model/AnnotationStore.h"
#include "render/MeasureMath.h"
#include "tools/controllers/MeasureToolControllerDelegate.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolPlacement.h"

#include <cmath>
#include <numbers>

namespace davu {

// ---- state the editor drives ---------------------------------------------------

MeasureToolController::Mode MeasureToolController::modeFor(MeasureKind kind)
{
    switch (kind) {
    case MeasureKind::perimeter: return Mode::perimeter;
    case MeasureKind::area: return Mode::area;
    case MeasureKind::angle: return Mode::angle;
    case MeasureKind::distance: break;
    }
    return Mode::distance;
}

void MeasureToolController::setMode(Mode newMode)
{
    // Choosing the current mode again must leave a half-drawn draft and the active measurement
    // alone.
    if (newMode == mode)
        return;
    mode = newMode;
    cancelDraft();
    setActiveMeasure(std::nullopt);
}

// Ends the running gesture as well as the draft: with press at none, further drag events do
// nothing until the next mouseDown. activeMeasureID is kept, and commit relies on that to leave
// its new measurement active.
void MeasureToolController::cancelDraft()
{
    vertices.clear();
    candidate.reset();
    currentPageIndex.reset();
    editTarget.reset();
    press = Press::none;
    clearPreview();
}

void MeasureToolController::setActiveMeasure(const std::optional<QUuid>& id)
{
    activeMeasureID = id;
    if (auto* canvas = context().canvas()) {
        canvas->measureActiveID = id;
        canvas->setNeedsDisplay();
    }
    refreshHUD();
}

void MeasureToolController::refreshHUD()
{
    if (delegate)
        delegate->refreshMeasureHUD();
}

// The ID can outlive its annotation, so each call looks it up in the store again. The result is a
// copy; changing it does not change the stored measurement.
std::optional<MeasureAnnotation> MeasureToolController::activeMeasure() const
{
    if (!activeMeasureID)
        return std::nullopt;
    const auto found = context().store().annotationWithID(*activeMeasureID);
    const auto* m = found ? found->as<MeasureAnnotation>() : nullptr;
    if (!m || m->isLocked)
        return std::nullopt;
    return *m;
}

std::optional<MeasureAnnotation> MeasureToolController::buildAnnotation(std::vector<QPointF> points,
                                                                        MeasureKind kind, bool closed) const
{
    if (!currentPageIndex)
        return std::nullopt;
    const ToolDefaults defaults = context().toolState().currentToolDefaults();
    MeasureAnnotation m;
    // Assigning through the base reference replaces just the AnnotationBase part of m, so it comes
    // before the individual fields are set.
    static_cast<AnnotationBase&>(m) = AnnotationBase::fresh(*currentPageIndex);
    m.kind = kind;
    m.vertices = std::move(points);
    m.isClosed = closed;
    m.scale = context().store().documentMeasureScale();
    m.color = defaults.color;
    m.lineWidth = defaults.lineWidth;
    m.opacity = defaults.opacity;
    m.borderStyle = defaults.borderStyle;
    m.labelFontSize = defaults.fontSize;
    m.fillColor = kind == MeasureKind::area ? defaults.fillColor : std::nullopt;
    // Comes last so that the bounds describe the finished shape.
    m.bounds = m.computedBounds();
    return m;
}

// Builds what the draft would look like if the candidate were placed now. Both the canvas preview
// and statusText use it, so the drawn shape and the displayed value agree.
std::optional<MeasureAnnotation> MeasureToolController::draftAnnotation() const
{
    if (!currentPageIndex)
        return std::nullopt;
    std::vector<QPointF> points = vertices;
    if (candidate)
        points.push_back(*candidate);
    if (points.size() < 2)
        return std::nullopt;
    MeasureKind kind = MeasureKind::distance;
    switch (mode) {
    case Mode::distance:
    case Mode::calibrate: kind = MeasureKind::distance; break;
    case Mode::perimeter: kind = MeasureKind::perimeter; break;
    // An area needs three points. One placed vertex plus the candidate makes two and is shown as
    // an open perimeter; with a second vertex placed, the candidate is the third point and the
    // preview becomes a closed area.
    case Mode::area: kind = points.size() >= 3 ? MeasureKind::area : MeasureKind::perimeter; break;
    case Mode::angle: kind = MeasureKind::angle; break;
    }
    return buildAnnotation(std::move(points), kind, kind == MeasureKind::area);
}

std::optional<QString> MeasureToolController::statusText() const
{
    const auto draft = draftAnnotation();
    if (!draft)
        return std::nullopt;
    const QString text = MeasureMath::valueText(*draft);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// ---- placement -------------------------------------------------------------------

std::optional<QPointF> MeasureToolController::snapTarget(const QPointF& q, int pageNo,
                                                         const SnapExclusions& exclusions) const
{
    const auto view = context().pdfView();
    if (!view)
        return std::nullopt;
    // Candidates are page points, but they are compared with the pointer in view coordinates, so
    // the snap radius feels the same at each zoom level.
    std::vector<QPointF> candidates;
    for (const AnyAnnotation& a : context().store().annotationsOnPage(pageNo))
        if (const auto* m = a.as<MeasureAnnotation>(); m && m->id != exclusions.measure)
            candidates.insert(candidates.end(), m->vertices.begin(), m->vertices.end());
    if (currentPageIndex == pageNo) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            // While placing, the newest vertex is left out, or the next point would snap back onto
            // it: of vertices 0, 1 and 2, just 0 and 1 are offered. While vertex 1 is being
            // dragged, 0 and 2 are offered.
            const bool offered = exclusions.draftIndex ? int(i) != *exclusions.draftIndex : i + 1 < vertices.size();
            if (offered)
                candidates.push_back(vertices[i]);
        }
    }
    std::optional<std::pair<QPointF, double>> best;
    for (const QPointF& c : candidates) {
        const double d = ToolPlacement::distance(view->convertPointFromPage(pageNo, c), q);
        // The strict comparison keeps the first candidate found when two are equally near.
        if (d < vertexSnapRadius && (!best || d < best->second))
            best = std::pair{c, d};
    }
    return best ? std::optional<QPointF>(best->first) : std::nullopt;
}

std::optional<QPointF> MeasureToolController::placementPoint(QPointF q, int pageNo,
                                                             const std::optional<QPointF>& anchor,
                                                             const SnapExclusions& exclusions) const
{
    const auto view = context().pdfView();
    if (!view || !view->hasPage(pageNo))
        return std::nullopt;
    // A snapped point is returned as it is, without turning or clamping, so that shared vertices
    // match exactly.
    if (const auto snapped = snapTarget(q, pageNo, exclusions))
        return snapped;
    if (anchor) {
        const QPointF a = view->convertPointFromPage(pageNo, *anchor);
        const double d = ToolPlacement::distance(a, q);
        // Close to the anchor a tiny pointer movement swings the angle widely, so turning starts
        // beyond 20 view points.
        if (d > 20) {
            const double quarter = std::numbers::pi / 4;
            const double theta = std::atan2(q.y() - a.y(), q.x() - a.x());
            // Rounds to the nearest multiple of 45° as seen on screen. With the default limit of
            // 3°, a line at 47° rounds to 45° and is turned, as it is 2° off; one at 49° is 4° off
            // and stays. The distance d from the anchor is kept.
            const double snappedTheta = std::round(theta / quarter) * quarter;
            if (std::abs(theta - snappedTheta) < angleSnapDegrees * std::numbers::pi / 180)
                q = a + d * QPointF(std::cos(snappedTheta), std::sin(snappedTheta));
        }
    }
    // Clamping follows the turn because turning can push the point out of the page box.
    return ToolPlacement::clampToBox(view->convertPointToPage(pageNo, q), view->pageGeometry(pageNo).box);
}

std::optional<QUuid> MeasureToolController::measureAt(const QPointF& q, bool labelOnly) const
{
    const auto view = context().pdfView();
    const auto pageNo = view ? view->pageForPoint(q, true) : std::nullopt;
    if (!pageNo)
        return std::nullopt;
    const QPointF p = view->convertPointToPage(*pageNo, q);
    // Converts a reach of 8 view points to page units, for example 4 at scale 2. The lower limit
    // of 0.01 avoids dividing by zero.
    const double t = 8 / std::max(view->scaleFactor(), 0.01);
    const int rotation = view->pageGeometry(*pageNo).rotation;
    const auto onPage = context().store().annotationsOnPage(*pageNo);
    // Walks the page's list backwards so that later annotations win over earlier ones.
    for (auto it = onPage.rbegin(); it != onPage.rend(); ++it) {
        const auto* m = it->as<MeasureAnnotation>();
        if (!m || m->isLocked)
            continue;
        if (const auto label = MeasureMath::labelLayout(*m, rotation)) {
            // Rotates the offset from the label's centre into the label's own axes, so a tilted
            // label is tested as an upright box. Each half side gets t / 2 of slack: at scale 1 a
            // label of 40 by 12 is hit up to 24 along and 10 across.
            const QPointF d = p - label->center;
            const double c = std::cos(label->angle), s = std::sin(label->angle);
            const double along = std::abs(c * d.x() + s * d.y());
            const double across = std::abs(c * d.y() - s * d.x());
            if (along <= t / 2 + label->size.width() / 2 && across <= t / 2 + label->size.height() / 2)
                return m->id;
        }
        if (labelOnly || !MeasureMath::hitTest(*m, p, t))
            continue;
        // An outline hit close to a vertex is not reported, and the search goes on to the
        // measurements below. In distance mode such a press can therefore start a new line that
        // snaps to the vertex instead of selecting the measurement.
        bool nearVertex = false;
        for (const QPointF& v : m->vertices)
            nearVertex = nearVertex || ToolPlacement::distance(view->convertPointFromPage(*pageNo, v), q) <
                                           handleHitRadius;
        if (!nearVertex)
            return m->id;
    }
    return std::nullopt;
}

// ---- preview -----------------------------------------------------------------------

void MeasureToolController::updatePreview()
{
    if (auto* canvas = context().canvas()) {
        canvas->measurePreview = draftAnnotation();
        canvas->measurePreviewPage = currentPageIndex;
        canvas->measurePreviewDots = vertices;
        // More than two vertices is the same condition under which addVertex closes the shape.
        canvas->measurePreviewClosable = (mode == Mode::perimeter || mode == Mode::area) && vertices.size() > 2;
        canvas->measureActiveID = activeMeasureID;
        canvas->setNeedsDisplay();
    }
    // Runs even without a canvas, since the display belongs to the delegate.
    refreshHUD();
}

void MeasureToolController::clearPreview()
{
    if (auto* canvas = context().canvas()) {
        canvas->measurePreview.reset();
        canvas->measurePreviewPage.reset();
        canvas->measurePreviewDots.clear();
        canvas->measurePreviewClosable = false;
        canvas->measureActiveID = activeMeasureID;
        canvas->setNeedsDisplay();
    }
    refreshHUD();
}

// ---- drafting ----------------------------------------------------------------------

bool MeasureToolController::claimDraftPage(const QPointF& q)
{
    const auto view = context().pdfView();
    const auto pageNo = view ? view->pageForPoint(q, true) : std::nullopt;
    if (!pageNo)
        return false;
    if (!currentPageIndex)
        currentPageIndex = *pageNo;
    return *pageNo == *currentPageIndex;
}

void MeasureToolController::updateCandidate(const QPointF& q)
{
    if (!currentPageIndex)
        return;
    const auto anchor = vertices.empty() ? std::nullopt : std::optional<QPointF>(vertices.back());
    // When no point can be placed, the previous candidate and preview stay as they are.
    if (const auto p = placementPoint(q, *currentPageIndex, anchor, {})) {
        candidate = *p;
        updatePreview();
    }
}

// False means there is no line to drag, either because no page was found or because the press
// selected an existing measurement. mouseDown then leaves press at none and the rest of the
// gesture is ignored.
bool MeasureToolController::beginDistance(const QPointF& q)
{
    const auto view = context().pdfView();
    const auto pageNo = view ? view->pageForPoint(q, true) : std::nullopt;
    if (!pageNo)
        return false;
    if (const auto hit = measureAt(q, false)) {
        setActiveMeasure(*hit);
        return false;
    }
    setActiveMeasure(std::nullopt);
    currentPageIndex = *pageNo;
    const auto first = placementPoint(q, *pageNo, std::nullopt, {});
    vertices = first ? std::vector<QPointF>{*first} : std::vector<QPointF>{};
    candidate.reset();
    updatePreview();
    return !vertices.empty();
}

void MeasureToolController::dragDistance(const QPointF& q)
{
    const auto view = context().pdfView();
    if (!view || !currentPageIndex || vertices.empty())
        return;
    // The first 4 view points of movement are ignored so that a shaky click draws no line. Once a
    // candidate exists the check is skipped, and the line may shrink again.
    if (!candidate &&
        ToolPlacement::distance(view->convertPointFromPage(*currentPageIndex, vertices.front()), q) < 4)
        return;
    updateCandidate(q);
}

void MeasureToolController::finishDistance(const QPointF& q)
{
    const auto view = context().pdfView();
    if (!view) {
        cancelDraft();
        return;
    }
    // Takes in the release point, which the last drag event may not have reached.
    dragDistance(q);
    if (vertices.empty() || !candidate || !currentPageIndex) {
        cancelDraft();
        return;
    }
    // Copied because cancelDraft clears both before the calibration length is computed.
    const QPointF a = vertices.front(), c = *candidate;
    // Measured on screen: a line under 6 view points counts as a click and is dropped.
    if (ToolPlacement::distance(view->convertPointFromPage(*currentPageIndex, a),
                                view->convertPointFromPage(*currentPageIndex, c)) < 6) {
        cancelDraft();
        return;
    }
    if (mode == Mode::calibrate) {
        // The draft is gone before the delegate is told, so it finds the tool idle. A calibration
        // line is not stored; only its length in page points is passed on.
        cancelDraft();
        if (delegate)
            delegate->calibrationLineDrawn(ToolPlacement::distance(a, c));
        return;
    }
    vertices = {a, c};
    candidate.reset();
    commit(false);
}

void MeasureToolController::clickAt(const QPointF& q)
{
    if (vertices.empty()) {
        if (const auto hit = measureAt(q, true)) {
            setActiveMeasure(*hit);
            return;
        }
        // With a measurement active, the first click on empty space merely deselects it and the
        // next one starts a draft. Asking activeMeasure rather than the ID keeps a removed or
        // locked measurement from using up a click.
        if (activeMeasure()) {
            setActiveMeasure(std::nullopt);
            return;
        }
    }
    addVertex(q);
}

void MeasureToolController::addVertex(const QPointF& q)
{
    if (vertices.empty())
        setActiveMeasure(std::nullopt);
    const auto view = context().pdfView();
    if (!view || !claimDraftPage(q))
        return;
    // Closes the shape without adding a vertex. A click right on the first vertex is a handle
    // press and is closed by clickHandle; this check covers the slightly wider ring, 12 to 14 view
    // points with the defaults, and drags released near the vertex.
    if ((mode == Mode::perimeter || mode == Mode::area) && vertices.size() >= 3 &&
        ToolPlacement::distance(view->convertPointFromPage(*currentPageIndex, vertices.front()), q) <
            closeThreshold) {
        candidate.reset();
        commit(true);
        return;
    }
    const auto anchor = vertices.empty() ? std::nullopt : std::optional<QPointF>(vertices.back());
    const auto p = placementPoint(q, *currentPageIndex, anchor, {});
    if (!p)
        return;
    vertices.push_back(*p);
    candidate.reset();
    // An angle is complete with its third point, so it needs no finishing click or key.
    if (mode == Mode::angle && vertices.size() == 3)
        commit(false);
    else
        updatePreview();
}

// A draft with too few vertices stays open so that more can be added; angles are not finished
// here.
void MeasureToolController::finishDraft()
{
    if (mode == Mode::perimeter && vertices.size() >= 2) {
        candidate.reset();
        commit(false);
    } else if (mode == Mode::area && vertices.size() >= 3) {
        candidate.reset();
        commit(true);
    }
}

void MeasureToolController::undoLastVertex()
{
    if (!isPolyMode() || vertices.empty())
        return;
    vertices.pop_back();
    candidate.reset();
    // Without vertices the draft gives up its page, so the next one may start on another page.
    if (vertices.empty())
        currentPageIndex.reset();
    updatePreview();
}

// Stores the placed vertices as one measurement and ignores the candidate. The closed argument
// matters just for a perimeter: the other modes override it.
void MeasureToolController::commit(bool closed)
{
    if (!currentPageIndex) {
        cancelDraft();
        return;
    }
    MeasureKind kind = MeasureKind::distance;
    size_t minimum = 2, kept = 2;
    switch (mode) {
    case Mode::distance:
    case Mode::calibrate: closed = false; break;
    case Mode::perimeter: kind = MeasureKind::perimeter; kept = vertices.size(); break;
    case Mode::area: kind = MeasureKind::area; minimum = 3; kept = vertices.size(); closed = true; break;
    case Mode::angle: kind = MeasureKind::angle; minimum = kept = 3; closed = false; break;
    }
    // This check also keeps the range below valid, because kept is either the full count or equal
    // to the minimum.
    if (vertices.size() < minimum) {
        cancelDraft();
        return;
    }
    // Has a value because currentPageIndex was checked at the top.
    const auto measurement = buildAnnotation({vertices.begin(), vertices.begin() + qsizetype(kept)}, kind, closed);
    context().store().addAnnotation(*measurement);
    // Set directly, and before cancelDraft, whose clearPreview then passes the new ID to the
    // canvas and refreshes the display.
    activeMeasureID = measurement->id;
    if (delegate)
        delegate->warnIfSelfIntersecting(*measurement);
    cancelDraft();
}

// ---- events ------------------------------------------------------------------------

void MeasureToolController::mouseDown(const ToolMouse& m)
{
    const QPointF q = m.viewPoint;
    pressDown = q;
    pressMoved = false;
    // Handles come first; otherwise pressing a vertex would start a new line or add a point.
    if (pressHandle(q))
        return;
    if (isPolyMode())
        press = Press::polyPending;
    else
        press = beginDistance(q) ? Press::distance : Press::none;
}

void MeasureToolController::mouseDragged(const ToolMouse& m)
{
    const QPointF q = m.viewPoint;
    // Stays set for the rest of the press, so dragging out and back still counts as a drag and not
    // as a click.
    if (ToolPlacement::distance(pressDown, q) >= editDeadZone)
        pressMoved = true;
    switch (press) {
    case Press::none: break;
    case Press::distance: dragDistance(q); break;
    case Press::polyPending:
        if (pressMoved && claimDraftPage(q))
            updateCandidate(q);
        break;
    case Press::editing: dragPressedHandle(q); break;
    }
}

void MeasureToolController::mouseUp(const ToolMouse& m)
{
    const QPointF q = m.viewPoint;
    const int clicks = m.event.clickCount;
    switch (press) {
    case Press::none: break;
    case Press::distance: finishDistance(q); break;
    case Press::polyPending:
        // A double-click's second press normally lands on the vertex just placed and is handled by
        // clickHandle. This branch takes the ones that hit no handle, for instance when clamping
        // moved that vertex away from the pointer.
        if (clicks >= 2) {
            finishDraft();
        } else if (pressMoved) {
            // addVertex places the release point afresh, with the same snapping the candidate had.
            candidate.reset();
            addVertex(q);
        } else {
            clickAt(q);
        }
        break;
    case Press::editing: releaseHandle(q, clicks); break;
    }
    press = Press::none;
}

void MeasureToolController::mouseMoved(const ToolMouse& m)
{
    const auto view = context().pdfView();
    if (!isPolyMode() || vertices.empty() || !currentPageIndex || !view)
        return;
    // Over another page, or none, the candidate stays where it last was.
    if (view->pageForPoint(m.viewPoint, true) == currentPageIndex)
        updateCandidate(m.viewPoint);
}

// Returning false hands the key on to the view, which then applies its own Escape and Delete
// handling to the store's selection.
bool MeasureToolController::keyDown(const ToolKeyEvent& key)
{
    switch (key.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if ((mode == Mode::perimeter && vertices.size() >= 2) || (mode == Mode::area && vertices.size() >= 3)) {
            finishDraft();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // One step per press: Escape drops a draft first, and without one it deselects the active
        // measurement.
        if (!vertices.empty()) {
            cancelDraft();
            return true;
        }
        if (activeMeasureID) {
            setActiveMeasure(std::nullopt);
            return true;
        }
        return false;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (isPolyMode() && !vertices.empty()) {
            undoLastVertex();
            return true;
        }
        if (activeMeasureID) {
            // Copied because setActiveMeasure clears the field. Deselecting first keeps the canvas
            // from pointing at a removed measurement.
            const QUuid id = *activeMeasureID;
            setActiveMeasure(std::nullopt);
            context().store().removeAnnotation(id);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace davu
