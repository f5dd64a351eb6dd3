/*
 * Computes the group's move, resize and rotation and writes the results to the store. The begin
 * methods record the geometry of the press in page coordinates, and each drag step then measures
 * the total change since the press and applies it to m_originals, never to the result of the
 * previous step. Rounding errors therefore do not add up, and returning to the start restores the
 * original values. Mouse and trackpad rotation meet in rotateGroup. captureGroup must have filled
 * m_originals and m_groupPage before any of this runs.
 */
#include "tools/controllers/MultiSelectToolController.h"

#include "model/AnnotationStore.h"
#include "model/AnnotationTransforms.h"
#include "tools/geometry/FrameGeometry.h"
#include "tools/geometry/GroupTransform.h"
#include "tools/controllers/SelectionActions.h"
#include "tools/geometry/SelectionPolicy.h"
#include "tools/controllers/ToolContext.h"

#include <cmath>

namespace davu {

namespace {

// The rectangle a member is scaled by: a measurement's vertices, otherwise
// the box of the annotation's own points.
QRectF groupMemberRect(const AnyAnnotation& a)
{
    // A measurement without vertices falls through to contentRect.
    if (const auto* m = a.as<MeasureAnnotation>(); m && !m->vertices.empty())
        return pointsBoundingRect(m->vertices).first;
    return SelectionActions::contentRect(a);
}

// Kinds whose rotation value is turned along with the group. Others have only their center moved,
// except measurements, whose vertices are turned one by one.
bool carriesRotation(const AnyAnnotation& a)
{
    return a.is<InkAnnotation>() || a.is<ShapeAnnotation>() || a.is<FreeTextAnnotation>() ||
           a.is<ImageAnnotation>() || a.is<StampAnnotation>() || a.is<SignatureAnnotation>() ||
           a.is<StickerAnnotation>() || a.is<PolyShapeAnnotation>() || a.is<ChartAnnotation>();
}

} // namespace

void MultiSelectToolController::beginRotate(const AnnotationCanvasView::GroupSelectionHandles& group)
{
    // The center is kept in page coordinates, so dragRotate can find its canvas position anew at
    // each step.
    m_groupCenterPDF = canvasToGroupPage(group.groupRect.center());
    m_rotation.begin(group.groupRect.center(), m_downCanvas);
    // The starting angle of 0 is itself a multiple of 90, so starting as true prevents a tick
    // before the group has turned away from it.
    m_lastCardinal = true;
    m_mode = Rotate{};
}

void MultiSelectToolController::beginResize(const AnnotationCanvasView::GroupSelectionHandles& group,
                                            EditFrameHandle handle)
{
    const QPointF a = canvasToGroupPage(group.groupRect.topLeft());
    const QPointF b = canvasToGroupPage(group.groupRect.bottomRight());
    // Opposite canvas corners need not stay top left and bottom right on the page, so they are
    // sorted: (50, 300) and (200, 100) give origin (50, 100) and size 150 by 200.
    m_groupPDFBox = QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                           QSizeF(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
    m_downPDF = canvasToGroupPage(m_downCanvas);
    m_mode = Resize{handle};
}

void MultiSelectToolController::dragMove(const ToolMouse& mouse)
{
    if (!m_groupPage || m_originals.empty())
        return;
    takeSnapshotIfNeeded();
    AnnotationCanvasView* canvas = context().canvas();
    QPointF target = mouse.canvasPoint;
    std::optional<GestureKit::Snap> snap;
    if (canvas && context().pdfView() && !m_movingCanvasBox.isNull()) {
        QSet<QUuid> members;
        for (const AnyAnnotation& a : m_originals)
            members.insert(a.id());
        // The box is shifted by the whole distance from the press, without earlier corrections, so
        // the group comes free again when the pointer moves on.
        snap = GestureKit::snapMoving(context(), int(m_originals.front().pageIndex()), members,
                                      m_movingCanvasBox.translated(mouse.canvasPoint - m_downCanvas));
    }
    if (snap) {
        // The correction is in canvas units and must be added before the conversion to page
        // coordinates.
        target += snap->correction;
        GestureKit::showGuides(canvas, snap->segments);
    } else {
        GestureKit::showGuides(canvas, {});
    }
    // The total shift since the press: from (100, 200) to (112, 195) every original moves by (12,
    // -5). With no shift the originals are written back unchanged, which undoes earlier steps.
    const QPointF d = canvasToGroupPage(target) - m_downPDF;
    const bool moves = std::abs(d.x()) >= 1e-9 || std::abs(d.y()) >= 1e-9;
    AnnotationStore& store = context().store();
    for (const AnyAnnotation& a : m_originals)
        store.updateAnnotation(a.id(), moves ? translatedAnnotation(a, d.x(), d.y()) : a);
}

void MultiSelectToolController::dragResize(const QPointF& canvasPoint, EditFrameHandle h, bool shift, bool option)
{
    if (!m_groupPage || m_originals.empty())
        return;
    const int pageRotation = GestureKit::pageRotation(context(), *m_groupPage);
    double W = m_groupPDFBox.width(), H = m_groupPDFBox.height();
    // The handle was picked on screen, while the box is in page coordinates, so it is first mapped
    // through the page rotation. No usable handle means no change, and no continuous change is
    // opened.
    const auto k = SelectionHandleLayout::effectiveHandle(SelectionHandleLayout::pageHandle(h, pageRotation), W, H);
    if (!k)
        return;
    takeSnapshotIfNeeded();
    const QPointF d = canvasToGroupPage(canvasPoint) - m_downPDF;
    const bool corner =
        *k == EditFrameHandle::nw || *k == EditFrameHandle::ne || *k == EditFrameHandle::se || *k == EditFrameHandle::sw;
    // Decided on the real sizes, before a zero side is replaced by 1 to keep the divisions below
    // valid.
    const bool proportional = corner && shift && W > 0 && H > 0;
    if (W <= 0)
        W = 1;
    if (H <= 0)
        H = 1;
    const auto [sx, sy] = GestureKit::handleSigns(*k);
    // With option the center stays fixed and both sides move, so the pointer's distance counts
    // twice: a pull of 15 adds 30 to the width, taking 100 to 130 and the scale to 1.3.
    const double m = option ? 2 : 1;
    const QSizeF size = GestureKit::resizedSize(W, H, sx, sy, m * d.x(), m * d.y(), proportional);
    const QPointF anchor = option ? m_groupPDFBox.center() : GroupTransform::anchorPoint(*k, m_groupPDFBox);
    applyScale(anchor, size.width() / W, size.height() / H);
    if (AnnotationCanvasView* canvas = context().canvas())
        canvas->setDragLabel(GestureKit::sizeLabel(size.width(), size.height(), pageRotation),
                             AnnotationCanvasView::DragLabelKind::size);
}

void MultiSelectToolController::applyScale(const QPointF& anchor, double sx, double sy)
{
    AnnotationStore& store = context().store();
    // Earlier steps may have changed the members, so a scale of 1 still has to write the originals
    // back.
    if (std::abs(sx - 1) < 1e-9 && std::abs(sy - 1) < 1e-9) {
        for (const AnyAnnotation& a : m_originals)
            store.updateAnnotation(a.id(), a);
        return;
    }
    // The factor further from 1 is used for members that must scale evenly: with 1.5 and 0.8 it is
    // 1.5.
    const double u = std::abs(sy - 1) > std::abs(sx - 1) ? sy : sx;
    for (const AnyAnnotation& a : m_originals) {
        const QRectF r = groupMemberRect(a);
        const QPointF c = r.center();
        // The center is scaled by both factors even for members that keep their proportions: with
        // the anchor at 0 and a factor of 1.5, a center at 40 goes to 60.
        const QPointF moved(anchor.x() + sx * (c.x() - anchor.x()), anchor.y() + sy * (c.y() - anchor.y()));
        // Members without handles of their own keep their size and only move with the group.
        if (SelectionPolicy::handleSet(&a) == SelectionPolicy::HandleSet::none) {
            store.updateAnnotation(a.id(), translatedAnnotation(a, moved.x() - c.x(), moved.y() - c.y()));
            continue;
        }
        // A turned member scales evenly because stretching it along the page axes would skew its
        // box.
        const bool uniform = SelectionPolicy::locksAspectRatio(&a) || a.rotation() != 0;
        const double fx = uniform ? u : sx, fy = uniform ? u : sy;
        const QSizeF size(fx * r.width(), fy * r.height());
        const QRectF target(moved - QPointF(size.width() / 2, size.height() / 2), size);
        if (const auto* m = a.as<MeasureAnnotation>()) {
            MeasureAnnotation scaled = *m;
            // Each vertex keeps its relative place in the box: with a factor of 1.5, one 20 from
            // the old left edge lies 30 from the new one.
            for (QPointF& v : scaled.vertices)
                v = QPointF(target.left() + fx * (v.x() - r.left()), target.top() + fy * (v.y() - r.top()));
            scaled.bounds = scaled.computedBounds();
            store.updateAnnotation(a.id(), scaled);
        } else {
            store.updateAnnotation(a.id(), SelectionActions::resizeContent(a, target));
        }
    }
}

void MultiSelectToolController::dragRotate(const ToolMouse& mouse)
{
    if (!m_groupPage || m_originals.empty())
        return;
    const QPointF center = GestureKit::pageToCanvas(context(), *m_groupPage, m_groupCenterPDF);
    rotateGroup(m_rotation.step(center, mouse.canvasPoint), mouse.event.shift());
}

void MultiSelectToolController::rotateGroup(double degrees, bool shift)
{
    const auto [alpha, snapped] = SelectionHandleLayout::snapRotation(shift, degrees);
    // An angle of 0 is skipped only until something has changed. After that it must be applied, or
    // the group would stay at the previous angle.
    if (alpha != 0 || m_snapshotTaken) {
        takeSnapshotIfNeeded();
        applyRotation(alpha);
    }
    // Ticks on entering a snapped angle, not while staying on it.
    if (snapped && !m_lastCardinal && onAlignmentTick)
        onAlignmentTick();
    m_lastCardinal = snapped;
    if (AnnotationCanvasView* canvas = context().canvas())
        canvas->setDragLabel(GestureKit::angleLabel(alpha), AnnotationCanvasView::DragLabelKind::angle);
}

void MultiSelectToolController::applyRotation(double alpha)
{
    AnnotationStore& store = context().store();
    // The sign is reversed for page coordinates: with alpha 90, a point 10 to the right of the
    // center goes to 10 below it in y, from (10, 0) to (0, -10).
    const double t = -alpha * M_PI / 180;
    const QPointF C = m_groupCenterPDF;
    auto turn = [&](const QPointF& p) {
        const double dx = p.x() - C.x(), dy = p.y() - C.y();
        return QPointF(C.x() + std::cos(t) * dx - std::sin(t) * dy, C.y() + std::sin(t) * dx + std::cos(t) * dy);
    };
    for (const AnyAnnotation& a : m_originals) {
        if (alpha == 0) {
            store.updateAnnotation(a.id(), a);
        } else if (const auto* m = a.as<MeasureAnnotation>()) {
            MeasureAnnotation turned = *m;
            for (QPointF& v : turned.vertices)
                v = turn(v);
            turned.bounds = turned.computedBounds();
            store.updateAnnotation(a.id(), turned);
        } else {
            // The member turns in two parts: its center travels around the group's center, and its
            // own rotation grows by the same angle, so 30 turned by 90 becomes 120.
            const QPointF c = a.bounds().center();
            const QPointF to = turn(c);
            AnyAnnotation moved = translatedAnnotation(a, to.x() - c.x(), to.y() - c.y());
            if (carriesRotation(a))
                moved.base().rotation = GestureKit::normalizedDegrees(a.rotation() + alpha);
            store.updateAnnotation(a.id(), std::move(moved));
        }
    }
}

bool MultiSelectToolController::beginTrackpadRotation(const QPointF& canvasPoint)
{
    AnnotationCanvasView* canvas = context().canvas();
    // Refused while a mouse gesture or another continuous change is running, so that two edits do
    // not mix.
    if (!std::holds_alternative<None>(m_mode) || context().store().isContinuousChangeRunning() || !canvas)
        return false;
    const auto group = canvas->groupSelectionHandles();
    if (!group || group->frame.locked || !group->frame.rect.adjusted(-6, -6, 6, 6).contains(canvasPoint))
        return false;
    // Must come before the fields below are set, since it clears the mode and the trackpad state.
    // m_dragging stays false until the third callback in rotate sets it.
    resetState();
    captureGroup(group->page);
    if (m_originals.empty()) {
        resetState();
        return false;
    }
    m_groupCenterPDF = canvasToGroupPage(group->groupRect.center());
    m_lastCardinal = true;
    m_trackpad.active = true;
    m_mode = Rotate{};
    m_trackpad.engaged = false;
    m_trackpad.total = 0;
    return true;
}

bool MultiSelectToolController::rotate(const ToolRotateGesture& gesture)
{
    // The last callback receives the total angle, as rotateGroup needs, because each step starts
    // from the originals.
    return GestureKit::driveTrackpad(m_trackpad, gesture,
                                     {[this] { cancelInteraction(); },
                                      [this](QPointF p) { return beginTrackpadRotation(p); },
                                      [this] {
                                          m_dragging = true;
                                          context().toolState().setInteracting(true);
                                      },
                                      [this](double total, bool shift) { rotateGroup(total, shift); }});
}

} // namespace davu
