#pragma once

#include "tools/controllers/ToolController.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

namespace davu {

// What the redaction, erase-text and link tools share: the press records its
// point and page, the drag shows the rectangle as a shape preview, and the
// release acts on the rectangle when both its sides exceed the tool's
// minimum. A plain click shows nothing and does nothing.
class RectDragToolController : public ToolController {
public:
    void mouseDown(const ToolMouse& m) override;
    void mouseDragged(const ToolMouse& m) override;
    void mouseUp(const ToolMouse& m) override;

    std::optional<QPointF> startPDF;
    std::optional<PageGeometry> page;
    int pageIndex = 0;

protected:
    RectDragToolController(ToolContext& context, double minimumSide, QColor fallbackColor)
        : ToolController(context), m_minimumSide(minimumSide), m_fallbackColor(fallbackColor)
    {
    }
    // The tool's work on an accepted rectangle (page space of pageIndex).
    virtual void act(const QRectF& rect) = 0;

private:
    void clearPreview();
    double m_minimumSide;
    QColor m_fallbackColor;
};

} // namespace davu
