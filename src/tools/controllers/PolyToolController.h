#pragma once

#include "tools/controllers/ToolController.h"

#include <QPointF>
#include <QUuid>
#include <optional>
#include <variant>
#include <vector>

namespace davu {

struct PolyShapeAnnotation;

// The polygon and polyline tools. Clicks (or press-drag-release) place the
// draft's vertices on one page; a double click, Return or Enter, or for a
// polygon a click on its first vertex, adds one polygon. The polygon just
// added stays active: its vertices can be dragged with this tool until a
// click beside them, Escape, or a new draft begun by dragging.
class PolyToolController : public ToolController {
public:
    enum class Press { none, pending, editing };
    struct DraftVertex {
        int index = 0;
        bool operator==(const DraftVertex&) const = default;
    };
    struct PolyVertex {
        QUuid id;
        int index = 0;
        bool operator==(const PolyVertex&) const = default;
    };
    using HandleTarget = std::variant<DraftVertex, PolyVertex>;

    explicit PolyToolController(ToolContext& context) : ToolController(context) {}

    void mouseDown(const ToolMouse& m) override;
    void mouseDragged(const ToolMouse& m) override;
    void mouseUp(const ToolMouse& m) override;
    void mouseMoved(const ToolMouse& m) override;
    bool keyDown(const ToolKeyEvent& key) override;

    // Called by the editor when one of the two tools is chosen or left.
    void cancelDraft();
    void setActivePoly(const std::optional<QUuid>& id);
    std::optional<PolyShapeAnnotation> activePoly() const;
    void finishDraft();

    bool isClosed = true;
    std::optional<QUuid> activePolyID;
    std::vector<QPointF> vertices;
    std::optional<QPointF> candidate;
    std::optional<int> page; // the claimed page's index
    int pageIndex = 0;
    double closeThreshold = 14; // view points
    double handleHitRadius = 12;
    double editDeadZone = 3;
    Press press = Press::none;
    QPointF pressDown;
    bool pressMoved = false;
    std::optional<HandleTarget> editTarget;
    QPointF editHandleStart;

private:
    std::optional<HandleTarget> handleTarget(const QPointF& viewPoint) const;
    // A handle's page point and page index.
    std::optional<std::pair<QPointF, int>> handlePosition(const HandleTarget& target) const;
    void addVertex(const QPointF& viewPoint);
    bool claimPage(const QPointF& viewPoint);
    void updateCandidate(const QPointF& viewPoint);
    void moveHandle(const HandleTarget& target, const QPointF& viewPoint);
    std::optional<QPointF> clampedOnPage(const QPointF& viewPoint, int pageNo) const;
    void syncPreview();
};

} // namespace davu
