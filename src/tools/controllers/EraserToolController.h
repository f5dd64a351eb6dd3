#pragma once

#include "tools/controllers/ToolController.h"

#include <QPointF>

namespace davu {

class AnyAnnotation;

// The eraser: the press and every drag step remove the topmost unlocked
// annotation touched at the pointer, one per event, each its own undo step.
// Strokes are touched near their stored points; other kinds within their
// unrotated bounds grown by the reach.
class EraserToolController : public ToolController {
public:
    explicit EraserToolController(ToolContext& context, double hitThreshold = 12)
        : ToolController(context), hitThreshold(hitThreshold)
    {
    }

    void mouseDown(const ToolMouse& m) override { erase(m.pdfPoint, m.pageIndex); }
    void mouseDragged(const ToolMouse& m) override { erase(m.pdfPoint, m.pageIndex); }

    // True when an annotation was removed.
    bool erase(const QPointF& pdfPoint, int pageIndex);
    bool hitTest(const AnyAnnotation& annotation, const QPointF& pdfPoint) const;

    double hitThreshold = 12; // page points
};

} // namespace davu
