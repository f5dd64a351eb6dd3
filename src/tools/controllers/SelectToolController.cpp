/*
 * Finds which annotation lies under a point and keeps the state of a gesture on it. Picking works
 * in page space, while the test against a selected annotation's frame works in canvas space. A
 * gesture records its target first, then opens one continuous change in the store before altering
 * anything. Cancelling closes that change before the state is cleared, because the reset alone
 * would forget that it was open.
 */
#include "tools/controllers/SelectToolController.h"

#include "model/AnnotationStore.h"
#include "render/MeasureMath.h"
#include "tools/geometry/SelectionPolicy.h"
#include "tools/controllers/ToolContext.h"

#include <algorithm>
#include <cmath>

namespace davu {

namespace {

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // A segment of no length would divide by zero below, so it is treated as a point.
    if (len2 <= 0)
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    // Clamping keeps the nearest point on the segment: for (0,0) to (10,0) and p = (13,4), t drops
    // from 1.3 to 1 and the distance is 5.
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0);
    const QPointF q = a + t * ab;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// A stroke without points (possible in stored data) is passed over.
bool strokesContainPoint(const std::vector<std::vector<QPointF>>& strokes, const QPointF& p, double distance)
{
    for (const auto& stroke : strokes) {
        // A stroke of one point has no segment, so the loop below would never test it.
        if (stroke.size() == 1 && std::hypot(p.x() - stroke[0].x(), p.y() - stroke[0].y()) < distance)
            return true;
        for (size_t i = 1; i < stroke.size(); ++i)
            if (distanceToSegment(p, stroke[i - 1], stroke[i]) < distance)
                return true;
    }
    return false;
}

// A positive angle turns the x axis towards the y axis: (1,0) about the origin by 90 degrees
// becomes (0,1).
QPointF turnedAbout(const QPointF& p, const QPointF& c, double degrees)
{
    const double t = degrees * M_PI / 180;
    const double dx = p.x() - c.x(), dy = p.y() - c.y();
    return {c.x() + dx * std::cos(t) - dy * std::sin(t), c.y() + dx * std::sin(t) + dy * std::cos(t)};
}

constexpr double hitMargin = 15;

} // namespace

SelectToolController::SelectToolController(ToolContext& context) : ToolController(context) {}

std::optional<int> SelectToolController::annotationPage(const AnyAnnotation& a) const
{
    const auto view = context().pdfView();
    if (!view || !view->hasPage(a.pageIndex()))
        return std::nullopt;
    return int(a.pageIndex());
}

std::optional<SelectToolController::Selected> SelectToolController::selectedHandles() const
{
    AnnotationCanvasView* canvas = context().canvas();
    const auto& id = context().store().selectedAnnotationID();
    if (!canvas || !id)
        return std::nullopt;
    const auto a = context().store().annotationWithID(*id);
    if (!a)
        return std::nullopt;
    const auto page = annotationPage(*a);
    if (!page)
        return std::nullopt;
    // The handles are laid out anew on each call, so they follow the annotation's current bounds
    // and the view.
    return Selected{*a, *page, canvas->selectionHandles(*a, *page)};
}

// The tolerance is about 8 view points expressed in page units: 4 at scale 2 and 16 at scale 0.5,
// but never below 2. At a scale of 0.01 or less the fixed 800, which is 8 / 0.01, avoids dividing
// by almost nothing.
double SelectToolController::pickTolerance() const
{
    const auto view = context().pdfView();
    if (!view)
        return 8;
    const double scale = view->scaleFactor();
    if (scale <= 0.01)
        return 800;
    return std::max(8 / scale, 2.0);
}

std::optional<AnyAnnotation> SelectToolController::hitAnnotation(qint64 pageIndex, const QPointF& point) const
{
    const double tolerance = pickTolerance();
    const std::vector<AnyAnnotation> list = context().store().annotationsOnPage(pageIndex);
    const AnnotationCanvasView* canvas = context().canvas();
    // The list is walked from its end, so where annotations overlap the last one in it is picked.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const AnyAnnotation& a = *it;
        // What the page does not show is not picked where it would lie.
        if (canvas && !canvas->showsAnnotation(a.id()))
            continue;
        // The point is turned into the annotation's unrotated frame, so strokes and bounds can be
        // tested as stored. bodyContains does the same in canvas space with the opposite sign.
        const QPointF p = a.rotation() != 0 ? turnedAbout(point, a.bounds().center(), a.rotation()) : point;
        bool hit = false;
        if (const auto* ink = a.as<InkAnnotation>()) {
            hit = strokesContainPoint(ink->strokes, p, hitMargin);
        } else if (const auto* sig = a.as<SignatureAnnotation>();
                   sig && (!sig->kind || *sig->kind == SignatureKind::draw)) {
            hit = strokesContainPoint(sig->strokes, p, hitMargin);
        } else if (const auto* m = a.as<MeasureAnnotation>()) {
            hit = MeasureMath::hitTest(*m, p, tolerance);
        } else {
            hit = a.bounds().adjusted(-hitMargin, -hitMargin, hitMargin, hitMargin).contains(p);
        }
        if (hit)
            return a;
    }
    return std::nullopt;
}

bool SelectToolController::bodyContains(const AnyAnnotation& a, const AnnotationCanvasView::SelectionHandles& handles,
                                        const QPointF& canvasPoint) const
{
    // A measurement can be hit on its own geometry outside the frame. A miss is not final, since
    // the frame is still tested below.
    if (const auto* m = a.as<MeasureAnnotation>()) {
        if (const auto page = annotationPage(a)) {
            const QPointF p = GestureKit::canvasToPage(context(), *page, canvasPoint);
            if (MeasureMath::hitTest(*m, p, pickTolerance()))
                return true;
        }
    }
    const QRectF R = handles.frame.rect;
    const QPointF p = handles.frame.rotationDeg != 0 ? turnedAbout(canvasPoint, R.center(), -handles.frame.rotationDeg)
                                                     : canvasPoint;
    return p.x() >= R.left() - 2 && p.x() <= R.right() + 2 && p.y() >= R.top() - 2 && p.y() <= R.bottom() + 2;
}

// Has to run before beginRotate and takeSnapshotIfNeeded, which read the target set here. The copy
// in m_original keeps the annotation as it was at the press.
void SelectToolController::beginTarget(const AnyAnnotation& a, int page, const ToolMouse& mouse)
{
    m_targetID = a.id();
    m_original = a;
    m_targetPage = page;
    m_downPDF = GestureKit::viewToPage(context(), page, mouse.viewPoint, mouse.pdfPoint);
}

void SelectToolController::beginRotate(const AnyAnnotation& a, const SelectionHandleLayout::Frame& frame)
{
    m_mode = Rotate{};
    m_rotCenter = frame.rect.center();
    if (m_targetPage)
        m_rotCenterPDF = GestureKit::canvasToPage(context(), *m_targetPage, m_rotCenter);
    m_rotation.begin(m_rotCenter, m_downCanvas);
    m_rotByVertices = SelectionPolicy::rotatesByVertices(&a);
    // An annotation rotated through its vertices starts from 0, because its turn lies in the
    // points and not in the rotation value.
    m_lastCardinal = SelectionHandleLayout::snapRotation(false, m_rotByVertices ? 0 : a.rotation()).second;
}

// Opens at most one continuous change per gesture; further calls return until the flag is cleared.
void SelectToolController::takeSnapshotIfNeeded()
{
    if (m_snapshotTaken || !m_targetID)
        return;
    context().store().beginContinuousChange({*m_targetID}, true);
    m_snapshotTaken = true;
}

// Clears the controller's fields only. An open change in the store must be ended first, as
// cancelInteraction does.
void SelectToolController::resetState()
{
    m_pasteStyleArmed = false;
    m_pasteStyleHit.reset();
    m_mode = None{};
    m_targetID.reset();
    m_original.reset();
    m_targetPage.reset();
    m_dragging = false;
    m_snapshotTaken = false;
    m_clickedEmpty = false;
    m_bodyHitID.reset();
    m_wasSelectedOnDown = false;
    m_overlayHit.reset();
    m_rotation.accumulated = 0;
    m_trackpad.active = false;
    m_trackpad.engaged = false;
    m_trackpad.total = 0;
}

void SelectToolController::cancelInteraction()
{
    if (m_snapshotTaken) {
        // The flag drops before the store is called, so a nested cancel could not end the change
        // twice.
        m_snapshotTaken = false;
        context().store().endContinuousChange();
    }
    if (AnnotationCanvasView* canvas = context().canvas())
        canvas->clearDragFeedback();
    context().toolState().setInteracting(false);
    resetState();
    // resetState leaves this flag alone, so a cancel clears it separately.
    m_trackpad.declined = false;
}

bool SelectToolController::hasOpenGesture() const
{
    // A drag that began without a target does not count as open.
    return m_snapshotTaken || m_trackpad.active || (m_dragging && m_targetID.has_value());
}

QPointF SelectToolController::pointerOnTargetPage(const ToolMouse& mouse) const
{
    return m_targetPage ? GestureKit::viewToPage(context(), *m_targetPage, mouse.viewPoint, mouse.pdfPoint)
                        : mouse.pdfPoint;
}

QPointF SelectToolController::clampToPage(const QPointF& p) const
{
    const auto box = m_targetPage ? GestureKit::pageBox(context(), *m_targetPage) : std::nullopt;
    if (!box)
        return p;
    // std::clamp needs its lower bound not to exceed the upper one, which a box with negative
    // width or height would break.
    const QRectF b = box->normalized();
    return {std::clamp(p.x(), b.left(), b.right()), std::clamp(p.y(), b.top(), b.bottom())};
}

} // namespace davu
