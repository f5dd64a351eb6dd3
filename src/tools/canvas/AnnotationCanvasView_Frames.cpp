/*
 * Works out where the selection frame, its handles and its rotation knob lie on the canvas, for
 * one annotation or a group. Both entry points map page geometry to the canvas, pick the knob's
 * side with decideKnobBelow and let buildFrame lay out the parts. The chosen side is remembered in
 * fields of the canvas and reused while a gesture runs, so the knob does not jump from one side to
 * the other under the pointer.
 */
#include "tools/canvas/AnnotationCanvasView.h"

#include "model/AnnotationStore.h"
#include "tools/geometry/SelectionPolicy.h"

#include <cmath>

namespace davu {

namespace {

constexpr double framePad = 4;
constexpr double frameMinimum = 30;
constexpr double knobDistance = 34;
constexpr double knobHalfSide = 12;

// Canvas y runs downwards, so positive degrees turn clockwise on screen: (10, 0) turned by 90
// around (0, 0) lands on (0, 10), straight below.
QPointF turned(const QPointF& p, const QPointF& c, double degrees)
{
    if (degrees == 0)
        return p;
    const double t = degrees * M_PI / 180.0;
    const double dx = p.x() - c.x(), dy = p.y() - c.y();
    return {c.x() + std::cos(t) * dx - std::sin(t) * dy, c.y() + std::sin(t) * dx + std::cos(t) * dy};
}

// Padding adds 4 on each side, so 100 by 20 becomes 108 by 28 before the minimum of 30 is applied.
QRectF frameRect(const QRectF& real)
{
    return SelectionHandleLayout::minimumSizeRect(real.adjusted(-framePad, -framePad, framePad, framePad),
                                                  frameMinimum);
}

} // namespace

// Expects the padded frame, not the bare bounds. Above wins whenever it fits, and also on a tie,
// since below must overflow strictly less. Both spots turn with the frame, so at 180 degrees the
// above spot lies at the bottom on screen.
bool AnnotationCanvasView::decideKnobBelow(const QRectF& R, double rotation, int page) const
{
    const QPointF above = turned(QPointF(R.center().x(), R.top() - knobDistance), R.center(), rotation);
    const QPointF below = turned(QPointF(R.center().x(), R.bottom() + knobDistance), R.center(), rotation);
    const QRectF visible = visiblePageRect(page);
    const double overAbove = SelectionHandleLayout::knobOverflow(above, knobHalfSide, visible);
    if (overAbove <= 0)
        return false;
    return SelectionHandleLayout::knobOverflow(below, knobHalfSide, visible) < overAbove;
}

SelectionHandleLayout::Frame AnnotationCanvasView::buildFrame(const QRectF& realRect, double rotation,
                                                             SelectionPolicy::HandleSet set, bool locked,
                                                             bool rotatable, bool knobBelow,
                                                             const std::vector<QPointF>& vertices, bool plus,
                                                             bool closed) const
{
    using SelectionPolicy::HandleSet;
    SelectionHandleLayout::Frame f;
    const QRectF R = frameRect(realRect);
    f.rect = R;
    f.rotationDeg = rotation;
    f.handleSet = locked ? HandleSet::none : set;
    f.locked = locked;
    // Centres are stored for all handles, shown or not, because the knob's stem reads one of them
    // below.
    for (EditFrameHandle h : allEditFrameHandles)
        f.centers.insert(h, SelectionHandleLayout::handlePoint(h, R, rotation));
    // Visibility depends on the real size, not the padded frame, so padding never makes a small
    // annotation look roomier.
    for (EditFrameHandle h : SelectionHandleLayout::visibleHandles(f.handleSet, realRect.width(), realRect.height()))
        f.visible.insert(h);
    f.hasKnob = rotatable && !locked;
    f.knobBelow = f.hasKnob && knobBelow;
    f.knobSide = f.knobBelow ? 2 : 0;
    if (f.hasKnob) {
        f.knob = turned(f.knobBelow ? QPointF(R.center().x(), R.bottom() + knobDistance)
                                    : QPointF(R.center().x(), R.top() - knobDistance),
                        R.center(), rotation);
        f.stemBase = f.centers.value(f.knobBelow ? EditFrameHandle::s : EditFrameHandle::n);
    }
    // Vertices arrive already mapped to the canvas and are not turned again here. A locked
    // annotation gets neither vertex nor plus handles.
    if (!locked && (set == HandleSet::endpoints || set == HandleSet::vertices)) {
        f.vertexCenters = vertices;
        if (plus)
            f.plusCenters = SelectionHandleLayout::edgeMidpoints(vertices, closed);
    }
    return f;
}

AnnotationCanvasView::SelectionHandles AnnotationCanvasView::selectionHandles(const AnyAnnotation& a, int page)
{
    const AnnotationPainter mapping = painterForPage(page);
    // These are the unrotated bounds; the rotation goes to buildFrame separately, which turns the
    // handles around the frame's centre.
    const QRectF realRect = mapping.mapRect(a.bounds());
    const auto set = SelectionPolicy::handleSet(&a);
    const bool locked = a.isLocked();
    const bool rotatable = SelectionPolicy::isRotatable(&a);

    std::vector<QPointF> vertices;
    if (const auto* m = a.as<MeasureAnnotation>()) {
        for (const QPointF& p : m->vertices)
            vertices.push_back(mapping.map(p));
    } else if (a.isVertexEditable()) {
        for (const QPointF& p : a.editableVertices())
            vertices.push_back(mapping.map(p));
    }

    bool below = false;
    if (rotatable && !locked) {
        // The stored side counts only for the same annotation during a gesture; otherwise it is
        // decided anew and remembered. Locked or unrotatable annotations leave the memory
        // untouched.
        if (isInteracting() && knobStateID == a.id()) {
            below = knobStateBelow;
        } else {
            below = decideKnobBelow(frameRect(realRect), a.rotation(), page);
            knobStateID = a.id();
            knobStateBelow = below;
        }
    }
    return {buildFrame(realRect, a.rotation(), set, locked, rotatable, below, vertices,
                       SelectionPolicy::hasVertexHandles(&a), SelectionPolicy::isClosedPath(&a)),
            realRect};
}

std::optional<AnnotationCanvasView::GroupSelectionHandles> AnnotationCanvasView::groupSelectionHandles()
{
    const auto store = m_store.lock();
    const auto view = m_pdfView.lock();
    if (!store || !view)
        return std::nullopt;
    const std::vector<AnyAnnotation> selected = store->multiSelectedAnnotations();
    if (selected.empty() || !view->hasPage(selected.front().pageIndex())) {
        // Forgetting the side here makes the next group decide afresh, even if a gesture is
        // already running.
        groupKnobStateValid = false;
        return std::nullopt;
    }
    const int page = int(selected.front().pageIndex());
    const AnnotationPainter mapping = painterForPage(page);
    std::optional<QRectF> group;
    bool allLocked = true;
    for (const AnyAnnotation& a : selected) {
        // The frame covers only the page of the first selected annotation; those on other pages
        // add neither to the rectangle nor to the lock state.
        if (a.pageIndex() != page)
            continue;
        // Joins canvas extents, which include each annotation's rotation, so the group frame
        // itself stays upright at 0 degrees. Boxes spanning x 0 to 10 and 30 to 40 give a frame 40
        // wide before padding.
        const QRectF r = mapping.canvasRect(a);
        group = group ? group->united(r) : r;
        allLocked = allLocked && a.isLocked();
    }
    const QRectF groupRect = group.value_or(QRectF());
    bool below = false;
    if (!allLocked) {
        if (isInteracting() && groupKnobStateValid) {
            below = groupKnobStateBelow;
        } else {
            below = decideKnobBelow(frameRect(groupRect), 0, page);
            groupKnobStateValid = true;
            groupKnobStateBelow = below;
        }
    }
    GroupSelectionHandles out;
    // One unlocked member is enough for handles and a knob; only a fully locked group loses them.
    out.frame = buildFrame(groupRect, 0, SelectionPolicy::HandleSet::box8, allLocked, true, below, {}, false, false);
    out.groupRect = groupRect;
    out.page = page;
    return out;
}

} // namespace davu
