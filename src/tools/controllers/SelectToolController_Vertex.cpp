/*
 * Inserts vertices at plus handles and drags existing ones. insertPendingVertex turns an AddVertex
 * gesture into a Vertex gesture, after which the new vertex is dragged like any other. Both drag
 * routines take a canvas point, convert it to the target page, pass it through clampToPage and
 * store a changed copy of m_original. Measurements have a routine of their own because their
 * segments also snap to fixed angles.
 */
#include "tools/controllers/SelectToolController.h"

#include "model/AnnotationStore.h"
#include "tools/geometry/SelectionPolicy.h"
#include "tools/controllers/ToolContext.h"

#include <QLineF>
#include <cmath>

namespace davu {

namespace {

// Vertices may be added to polygons, polylines and perimeter or area
// measurements.
bool allowsVertexInsertion(const AnyAnnotation& a)
{
    if (a.is<PolyShapeAnnotation>())
        return true;
    if (const auto* m = a.as<MeasureAnnotation>())
        return m->kind == MeasureKind::perimeter || m->kind == MeasureKind::area;
    return false;
}

} // namespace

bool SelectToolController::insertPendingVertex()
{
    const auto* pending = std::get_if<AddVertex>(&m_mode);
    if (!pending || !m_targetID || !m_targetPage)
        return false;
    const qint64 i = pending->index;
    AnnotationStore& store = context().store();
    // The insertion works on a copy of the store's current value, so a refusal leaves both the
    // store and the mode untouched.
    auto a = store.annotationWithID(*m_targetID);
    if (!a || !allowsVertexInsertion(*a) || a->isLocked())
        return false;
    const QPointF p = GestureKit::canvasToPage(context(), *m_targetPage, m_plusCenter);
    bool inserted = false;
    if (auto* poly = a->as<PolyShapeAnnotation>())
        inserted = poly->insertVertex(i, p);
    else if (auto* m = a->as<MeasureAnnotation>())
        inserted = m->insertVertex(i, p);
    if (!inserted)
        return false;
    takeSnapshotIfNeeded();
    store.updateAnnotation(*m_targetID, *a);
    // Later drag steps start from m_original, so it must already contain the new vertex; from the
    // old copy they would lose it.
    m_original = store.annotationWithID(*m_targetID);
    // The plus with index i sits behind vertex i, so the new vertex gets i + 1: plus 2 creates
    // vertex 3, and the later ones move up by one.
    m_mode = Vertex{i + 1};
    m_vertexHandleStart = m_plusCenter;
    store.setSelectedVertexIndex(i + 1);
    return true;
}

void SelectToolController::dragMeasureVertex(const QPointF& t, qint64 i)
{
    AnnotationCanvasView* canvas = context().canvas();
    if (!canvas || !context().pdfView() || !m_targetID || !m_targetPage || !m_original)
        return;
    const auto* original = m_original->as<MeasureAnnotation>();
    if (!original || i < 0 || i >= qint64(original->vertices.size()))
        return;
    takeSnapshotIfNeeded();
    // The canvas and the page view differ by a shift only, so angles and
    // lengths measured on the canvas are those of the view.
    QPointF v = t;
    // The segment is measured from the previous vertex, or from the next one for vertex 0. With a
    // single vertex there is no anchor, and the snap is skipped.
    const qint64 anchorIndex = i == 0 ? 1 : i - 1;
    if (anchorIndex < qint64(original->vertices.size())) {
        const QPointF a = canvas->convertPointFromPage(*m_targetPage, original->vertices[size_t(anchorIndex)]);
        const double d = QLineF(a, v).length();
        // Close to the anchor a small move swings the angle widely, so there is no snap within 20
        // canvas units.
        if (d > 20) {
            const double theta = std::atan2(v.y() - a.y(), v.x() - a.x());
            const double snapped = std::round(theta / (M_PI / 4)) * (M_PI / 4);
            // Snaps to multiples of 45 degrees from less than 3 degrees away, keeping the length:
            // 47 becomes 45, while 49 stays.
            if (std::abs(theta - snapped) < M_PI / 60)
                v = a + d * QPointF(std::cos(snapped), std::sin(snapped));
        }
    }
    // Clamping comes after the snap, so at the page edge the limit wins over the snapped angle.
    const QPointF p = clampToPage(GestureKit::canvasToPage(context(), *m_targetPage, v));
    MeasureAnnotation changed = *original;
    changed.vertices[size_t(i)] = p;
    changed.bounds = changed.computedBounds();
    context().store().updateAnnotation(*m_targetID, changed);
}

void SelectToolController::dragVertex(const QPointF& t, qint64 i)
{
    if (!m_targetID || !m_targetPage || !m_original)
        return;
    takeSnapshotIfNeeded();
    const QPointF p = clampToPage(GestureKit::canvasToPage(context(), *m_targetPage, t));
    AnyAnnotation copy = *m_original;
    if (auto* poly = copy.as<PolyShapeAnnotation>()) {
        if (i < 0 || i >= qint64(poly->vertices.size()))
            return;
        poly->moveVertex(i, p);
    } else if (auto* shape = copy.as<ShapeAnnotation>()) {
        // Only lines and arrows have draggable ends, with index 0 or 1; other shapes are left as
        // they are.
        const bool lineLike = shape->shapeType == ShapeType::line || shape->shapeType == ShapeType::arrow;
        if (!lineLike || (i != 0 && i != 1))
            return;
        shape->moveEndpoint(int(i), p);
    } else {
        return;
    }
    context().store().updateAnnotation(*m_targetID, std::move(copy));
}

} // namespace davu
