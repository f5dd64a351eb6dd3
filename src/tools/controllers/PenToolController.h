#pragma once

#include "tools/controllers/ToolController.h"

#include <QPointF>
#include <functional>
#include <optional>
#include <vector>

namespace davu {

// Freehand drawing for the pen, highlighter and marker tools. The stroke is
// kept in page space and mirrored into the canvas's live stroke; the release
// adds one ink annotation. The highlighter stores three times the default
// width; the marker stores one width per point, from the pointer's speed.
class PenToolController : public ToolController {
public:
    explicit PenToolController(ToolContext& context);

    void mouseDown(const ToolMouse& m) override;
    void mouseDragged(const ToolMouse& m) override;
    void mouseUp(const ToolMouse& m) override;

    // Seconds on a monotonic clock; tests replace it.
    std::function<double()> clock;

    std::vector<QPointF> currentPoints;
    std::optional<PageGeometry> currentPage;
    int currentPageIndex = 0;
    std::vector<double> currentWidths;
    double lastSampleTime = 0;
    QPointF lastViewLocation;

private:
    bool isMarker() const;
    double storedUniformWidth() const;
    void syncCanvasStroke();
    void resetStroke();
};

} // namespace davu
