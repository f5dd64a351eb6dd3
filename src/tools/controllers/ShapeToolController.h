#pragma once

#include "tools/controllers/ToolController.h"

#include <QPointF>
#include <QUuid>
#include <optional>

namespace davu {

struct ShapeAnnotation;

// The six shape tools (the tool state's currentShapeType picks the shape): a drag
// of more than 5 page points adds one shape. A line or arrow just drawn stays
// active: its two endpoints can be dragged at once, until a click elsewhere,
// Escape, Delete or the next shape.
class ShapeToolController : public ToolController {
public:
    explicit ShapeToolController(ToolContext& context) : ToolController(context) {}

    void mouseDown(const ToolMouse& m) override;
    void mouseDragged(const ToolMouse& m) override;
    void mouseUp(const ToolMouse& m) override;
    bool keyDown(const ToolKeyEvent& key) override;

    // The active line or arrow when it exists and is not locked.
    std::optional<ShapeAnnotation> activeShape() const;
    void setActiveShapeID(const std::optional<QUuid>& id);
    // The active shape's endpoint (0 start, 1 end) within reach of a view point.
    std::optional<int> endpointHandleAt(const QPointF& viewPoint) const;
    void reset();

    std::optional<QPointF> startPDF;
    std::optional<PageGeometry> page;
    int pageIndex = 0;
    std::optional<QUuid> activeShapeID;
    double handleHitRadius = 12; // view points
    double editDeadZone = 3;     // view points
    std::optional<int> editIndex;
    QPointF editDown;
    QPointF editHandleStart;
    bool editMoved = false;

private:
    // The active shape's endpoints as shown, in view coordinates.
    std::optional<std::pair<QPointF, QPointF>> shownEndpoints() const;
    void dragEndpoint(int index, const QPointF& viewPoint);
};

} // namespace davu
