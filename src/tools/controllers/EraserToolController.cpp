/*
 * Removes at most one annotation per call: it walks the page's list from the end and takes the
 * first entry that is unlocked, shown and touched. The touch rule depends on the kind of
 * annotation.
 */
#include "tools/controllers/EraserToolController.h"

#include "model/AnnotationStore.h"
#include "render/MeasureMath.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/controllers/ToolContext.h"

#include <cmath>

namespace davu {

namespace {

bool strokesHit(const std::vector<std::vector<QPointF>>& strokes, const QPointF& p, double reach)
{
    // Only stored points count: with a reach of 12, the middle of two points 30 apart is 15 from
    // each and misses.
    for (const auto& stroke : strokes)
        for (const QPointF& q : stroke)
            if (std::hypot(q.x() - p.x(), q.y() - p.y()) < reach)
                return true;
    return false;
}

} // namespace

bool EraserToolController::hitTest(const AnyAnnotation& annotation, const QPointF& p) const
{
    const double r = hitThreshold;
    if (const auto* ink = annotation.as<InkAnnotation>())
        return strokesHit(ink->strokes, p, r);
    // A signature without a kind counts as drawn; the other kinds fall through to the bounds test.
    if (const auto* sig = annotation.as<SignatureAnnotation>(); sig && (!sig->kind || *sig->kind == SignatureKind::draw))
        return strokesHit(sig->strokes, p, r);
    if (const auto* m = annotation.as<MeasureAnnotation>())
        return MeasureMath::hitTest(*m, p, r);
    // Normalized first, because growing a rectangle of negative width would shrink it.
    return annotation.bounds().normalized().adjusted(-r, -r, r, r).contains(p);
}

bool EraserToolController::erase(const QPointF& pdfPoint, int pageIndex)
{
    auto& store = context().store();
    const auto onPage = store.annotationsOnPage(pageIndex);
    const AnnotationCanvasView* canvas = context().canvas();
    for (auto it = onPage.rbegin(); it != onPage.rend(); ++it) {
        // What the page does not show is never erased unseen.
        if (it->isLocked() || (canvas && !canvas->showsAnnotation(it->id())) || !hitTest(*it, pdfPoint))
            continue;
        store.removeAnnotation(it->id());
        return true;
    }
    return false;
}

} // namespace davu
