/*
 * Turns presses, drags, releases and arrow keys into changes of the multiple selection and of the
 * annotations in it. mouseDown chooses a mode from what lies under the pointer, mouseDragged acts
 * on that mode once the pointer has passed the drag threshold, and mouseUp either finishes the
 * drag or treats the press as a click. The modes share m_originals, a copy of the group taken at
 * the press, and m_groupPage, which has to be set before points are converted to page coordinates.
 * The store's continuous change is opened late, at the first real edit, and cancelInteraction
 * closes it.
 */
#include "tools/controllers/MultiSelectToolController.h"

#include "model/AnnotationStore.h"
#include "tools/geometry/FrameGeometry.h"
#include "tools/controllers/ToolContext.h"

#include <chrono>

namespace davu {

namespace {

constexpr double bodyMargin = 6;
constexpr double clickReach = 10;
// A marquee up to this size in both directions counts as a click: 3 by 4 is a click, 3 by 5 is a
// marquee.
constexpr double clickMarquee = 4;

// Moves each side outwards by the given amount, so a 10 by 10 rectangle grown by 6 becomes 22 by
// 22 around the same center.
QRectF grown(const QRectF& r, double by) { return r.adjusted(-by, -by, by, by); }

} // namespace

MultiSelectToolController::MultiSelectToolController(ToolContext& context) : ToolController(context) {}

// Clears fields only and does not close a continuous change in the store, so while m_snapshotTaken
// is set cancelInteraction must be used instead. It also leaves m_trackpad.declined as it is.
void MultiSelectToolController::resetState()
{
    m_mode = None{};
    m_dragging = false;
    m_snapshotTaken = false;
    m_originals.clear();
    m_groupPage.reset();
    m_marqueePage.reset();
    m_rotation.accumulated = 0;
    m_trackpad.active = false;
    m_trackpad.engaged = false;
    m_trackpad.total = 0;
}

// Has to run before the first updateAnnotation of a gesture, so that all later steps fall inside
// one continuous change. Repeated calls do nothing, which lets the drag methods call it on every
// step.
void MultiSelectToolController::takeSnapshotIfNeeded()
{
    if (m_snapshotTaken || m_originals.empty())
        return;
    std::vector<QUuid> ids;
    for (const AnyAnnotation& a : m_originals)
        ids.push_back(a.id());
    context().store().beginContinuousChange(ids, false);
    m_snapshotTaken = true;
}

std::vector<AnyAnnotation> MultiSelectToolController::groupMembers() const
{
    std::vector<AnyAnnotation> out;
    for (AnyAnnotation& a : context().store().multiSelectedAnnotations())
        if (!a.isLocked())
            out.push_back(std::move(a));
    return out;
}

// Copies the unlocked members that lie on the given page. The copies stay unchanged during the
// gesture, and drag steps are computed from them.
void MultiSelectToolController::captureGroup(int page)
{
    m_groupPage = page;
    const auto view = context().pdfView();
    // Without a view, or with a page the view does not have, the index is -1, so members with an
    // ordinary page index are left out and callers find m_originals empty.
    const qint64 index = view && view->hasPage(page) ? page : -1;
    m_originals.clear();
    for (AnyAnnotation& a : groupMembers())
        if (a.pageIndex() == index)
            m_originals.push_back(std::move(a));
}

// Returns the point unconverted when no group page is set, so captureGroup must come first.
QPointF MultiSelectToolController::canvasToGroupPage(const QPointF& p) const
{
    return m_groupPage ? GestureKit::canvasToPage(context(), *m_groupPage, p) : p;
}

// Also the normal end of a gesture, called by mouseUp. It writes no originals back, it only closes
// the continuous change and clears the marquee, the drag feedback and the gesture state.
void MultiSelectToolController::cancelInteraction()
{
    if (m_snapshotTaken) {
        m_snapshotTaken = false;
        context().store().endContinuousChange();
    }
    if (AnnotationCanvasView* canvas = context().canvas()) {
        canvas->marqueeRect.reset();
        canvas->clearDragFeedback();
        canvas->setNeedsDisplay();
    }
    context().toolState().setInteracting(false);
    resetState();
    m_trackpad.declined = false;
}

// A marquee does not count, and neither does a press on the group that has not yet become a drag,
// since neither has changed an annotation.
bool MultiSelectToolController::hasOpenGesture() const
{
    return m_snapshotTaken || m_trackpad.active ||
           (m_dragging && !m_originals.empty() && !std::holds_alternative<Marquee>(m_mode));
}

void MultiSelectToolController::startMarquee(const ToolMouse& mouse)
{
    m_mode = Marquee{};
    m_marqueeStartCanvas = mouse.canvasPoint;
    // The page is fixed at the press. A marquee dragged on over another page still selects from
    // this one.
    m_marqueePage = mouse.pageIndex;
}

void MultiSelectToolController::mouseDown(const ToolMouse& mouse)
{
    // A press can arrive while an earlier gesture is still open. Its continuous change must be
    // closed here, because resetState would forget that it was opened.
    if (m_snapshotTaken || m_trackpad.active)
        cancelInteraction();
    resetState();
    m_downView = mouse.viewPoint;
    m_downCanvas = mouse.canvasPoint;
    AnnotationCanvasView* canvas = context().canvas();
    if (!canvas)
        return;
    context().toolState().setInteracting(false);
    const auto group = canvas->groupSelectionHandles();
    if (!group) {
        startMarquee(mouse);
        return;
    }
    if (!group->frame.locked) {
        using SelectionHandleLayout::HitKind;
        const auto hit = group->frame.hitTestNearBody(mouse.canvasPoint, group->groupRect, GestureKit::handleRadius);
        // Handles are tested before the body because they can overlap it. If the capture finds no
        // movable member, control falls through to the body test.
        if (hit.kind == HitKind::knob || hit.kind == HitKind::handle) {
            captureGroup(group->page);
            if (!m_originals.empty()) {
                if (hit.kind == HitKind::knob)
                    beginRotate(*group);
                else
                    beginResize(*group, hit.handle);
                return;
            }
        }
    }
    // A locked frame gets here too. With nothing captured, dragging in Move mode has no effect,
    // but a click can still toggle a member.
    if (grown(group->frame.rect, bodyMargin).contains(mouse.canvasPoint)) {
        captureGroup(group->page);
        m_downPDF = canvasToGroupPage(mouse.canvasPoint);
        // The union of the members' canvas rectangles at the press, which dragMove shifts to look
        // for snaps. It stays null when nothing was captured.
        m_movingCanvasBox = QRectF();
        bool first = true;
        for (const AnyAnnotation& a : m_originals) {
            const QRectF r = canvas->canvasRect(a, group->page);
            m_movingCanvasBox = first ? r : m_movingCanvasBox.united(r);
            first = false;
        }
        m_mode = Move{};
        return;
    }
    startMarquee(mouse);
}

void MultiSelectToolController::mouseDragged(const ToolMouse& mouse)
{
    AnnotationCanvasView* canvas = context().canvas();
    if (!canvas || std::holds_alternative<None>(m_mode))
        return;
    // Once set, m_dragging stays set even if the pointer returns to its start, so such a drag does
    // not end as a click.
    if (!m_dragging) {
        if (!GestureKit::passedThreshold(m_downView, mouse.viewPoint))
            return;
        m_dragging = true;
        if (!std::holds_alternative<Marquee>(m_mode) && !m_originals.empty())
            context().toolState().setInteracting(true);
    }
    if (std::holds_alternative<Marquee>(m_mode)) {
        const QPointF a = m_marqueeStartCanvas, b = mouse.canvasPoint;
        // The drag may go in any direction, so the corners are sorted: from (50, 80) to (20, 100)
        // gives origin (20, 80) and size 30 by 20.
        canvas->marqueeRect = QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                     QSizeF(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
        canvas->setNeedsDisplay();
    } else if (std::holds_alternative<Move>(m_mode)) {
        dragMove(mouse);
    } else if (const auto* r = std::get_if<Resize>(&m_mode)) {
        dragResize(mouse.canvasPoint, r->handle, mouse.event.shift(), mouse.event.option());
    } else if (std::holds_alternative<Rotate>(m_mode)) {
        dragRotate(mouse);
    }
}

void MultiSelectToolController::mouseUp(const ToolMouse& mouse)
{
    if (std::holds_alternative<Move>(m_mode)) {
        // Read before ending the gesture, which clears it.
        const bool wasDrag = m_dragging;
        cancelInteraction();
        if (!wasDrag)
            clickToggle(mouse.canvasPoint);
    } else if (std::holds_alternative<Marquee>(m_mode)) {
        // The selection must be made before cancelInteraction, which clears both the marquee
        // rectangle and its page.
        if (m_dragging)
            marqueeSelection(mouse);
        else
            clickToggle(mouse.canvasPoint);
        cancelInteraction();
    } else if (!std::holds_alternative<None>(m_mode)) {
        cancelInteraction();
    }
}

void MultiSelectToolController::marqueeSelection(const ToolMouse& mouse)
{
    AnnotationCanvasView* canvas = context().canvas();
    const auto view = context().pdfView();
    if (!canvas || !view || view->pageCount() == 0 || !canvas->marqueeRect || !m_marqueePage)
        return;
    const QRectF m = *canvas->marqueeRect;
    if (m.width() <= clickMarquee && m.height() <= clickMarquee) {
        clickToggle(mouse.canvasPoint);
        return;
    }
    QSet<QUuid> ids;
    // Touching the marquee is enough, an annotation need not lie wholly inside it. The result
    // replaces the previous selection, even when it is empty.
    for (const AnyAnnotation& a : context().store().annotationsOnPage(*m_marqueePage))
        if (canvas->showsAnnotation(a.id()) && canvas->canvasRect(a, *m_marqueePage).intersects(m))
            ids.insert(a.id());
    context().store().setMultiSelection(ids);
}

void MultiSelectToolController::clickToggle(const QPointF& canvasPoint)
{
    AnnotationStore& store = context().store();
    AnnotationCanvasView* canvas = context().canvas();
    const auto view = context().pdfView();
    std::optional<AnyAnnotation> hit;
    if (canvas && view) {
        // Undoes the canvas offset: if the view's origin lies at canvas (100, 50), canvas point
        // (130, 70) is view point (30, 20).
        const QPointF viewPoint = canvasPoint - canvas->canvasPointFromView(QPointF());
        if (const auto page = view->pageForPoint(viewPoint, true)) {
            const std::vector<AnyAnnotation> list = store.annotationsOnPage(*page);
            // Searched from the end of the list, so where annotations overlap, the later one takes
            // the click.
            for (auto it = list.rbegin(); it != list.rend() && !hit; ++it)
                if (canvas->showsAnnotation(it->id())
                    && grown(canvas->canvasRect(*it, *page), clickReach).contains(canvasPoint))
                    hit = *it;
        }
    }
    if (!hit) {
        store.clearMultiSelection();
        return;
    }
    const std::vector<AnyAnnotation> selected = store.multiSelectedAnnotations();
    // Keeps the selection on one page: a click on an annotation of another page clears the
    // selection and does not add the one clicked.
    if (!selected.empty() && selected.front().pageIndex() != hit->pageIndex()) {
        store.clearMultiSelection();
        return;
    }
    store.toggleMultiSelection(hit->id());
}

bool MultiSelectToolController::keyDown(const ToolKeyEvent& key)
{
    if (m_dragging || !std::holds_alternative<None>(m_mode))
        return false;
    // Shift is not in this list because it selects the larger step below.
    if (key.modifiers.testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const double step = key.shift() ? 10 : 1;
    QPointF screen;
    switch (key.key) {
    case Qt::Key_Left: screen = {-step, 0}; break;
    case Qt::Key_Right: screen = {step, 0}; break;
    case Qt::Key_Down: screen = {0, step}; break;
    case Qt::Key_Up: screen = {0, -step}; break;
    default: return false;
    }
    AnnotationStore& store = context().store();
    const std::vector<AnyAnnotation> selected = store.multiSelectedAnnotations();
    if (selected.empty())
        return false;
    // The event time is turned from milliseconds into seconds, 1500 becoming 1.5. An event without
    // a positive time gets the steady clock instead.
    double time = key.timestamp / 1000.0;
    if (key.timestamp <= 0)
        time = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // The arrows mean directions on screen, so the step is turned by the page's rotation before it
    // is applied in page coordinates. The first member's page stands for the whole selection.
    const int rotation = GestureKit::pageRotation(context(), int(selected.front().pageIndex()));
    const QPointF d = uprightDelta(rotation, screen.x(), screen.y());
    std::vector<QUuid> ids;
    for (const AnyAnnotation& a : selected)
        ids.push_back(a.id());
    store.nudge(ids, d.x(), d.y(), time);
    return true;
}

void MultiSelectToolController::deleteSelection()
{
    AnnotationStore& store = context().store();
    if (store.multiSelectedIDs().isEmpty())
        return;
    const QSet<QUuid>& ids = store.multiSelectedIDs();
    // The ids are copied into a vector first, so the call does not work from the store's own set
    // while deleting.
    store.deleteAnnotations(std::vector<QUuid>(ids.begin(), ids.end()));
}

bool MultiSelectToolController::deleteMultiSelection()
{
    deleteSelection();
    return true;
}

std::optional<QCursor> MultiSelectToolController::cursor(const ToolMouse& mouse)
{
    // During a drag the cursor follows the mode and not the position, so it does not change when
    // the pointer leaves the handle.
    if (m_dragging) {
        if (const auto* r = std::get_if<Resize>(&m_mode))
            return ToolCursors::cursor(ToolCursorKind::resize(GestureKit::handleAngle(r->handle)));
        if (std::holds_alternative<Move>(m_mode))
            return m_originals.empty() ? std::nullopt : ToolCursors::cursor(ToolCursorKind::move());
        if (std::holds_alternative<Rotate>(m_mode))
            return ToolCursors::cursor(ToolCursorKind::rotate());
        return std::nullopt;
    }
    return ToolCursors::cursor(cursorKind(mouse.canvasPoint));
}

// Tests in the same order and with the same margins as mouseDown, so the cursor shows what a press
// would start. Change both together.
std::optional<ToolCursorKind> MultiSelectToolController::cursorKind(const QPointF& p) const
{
    AnnotationCanvasView* canvas = context().canvas();
    const auto group = canvas ? canvas->groupSelectionHandles() : std::nullopt;
    if (!group)
        return std::nullopt;
    if (!group->frame.locked) {
        using SelectionHandleLayout::HitKind;
        const auto hit = group->frame.hitTestNearBody(p, group->groupRect, GestureKit::handleRadius);
        if (hit.kind == HitKind::knob)
            return ToolCursorKind::rotate();
        if (hit.kind == HitKind::handle)
            return ToolCursorKind::resize(GestureKit::handleAngle(hit.handle));
    }
    if (grown(group->frame.rect, bodyMargin).contains(p))
        return ToolCursorKind::move();
    return std::nullopt;
}

} // namespace davu
