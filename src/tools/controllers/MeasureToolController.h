#pragma once

#include "model/MeasureAnnotation.h"
#include "tools/controllers/ToolController.h"

#include <QPointF>
#include <QUuid>
#include <optional>
#include <variant>
#include <vector>

namespace davu {

class MeasureToolControllerDelegate;

// The four measurement tools and scale calibration. Presses and clicks build
// a draft on one page (the placed vertices plus a candidate that follows the
// pointer); a complete draft becomes one measurement, which is then active:
// its vertex handles can be dragged. Every point placed goes through one
// rule: snap onto a nearby vertex, else turn onto a multiple of 45° when
// close, then clamp into the page. All reach distances are view points.
class MeasureToolController : public ToolController {
public:
    enum class Mode { distance, perimeter, area, angle, calibrate };
    enum class Press { none, distance, polyPending, editing };
    struct DraftVertex {
        int index = 0;
        bool operator==(const DraftVertex&) const = default;
    };
    struct MeasureVertex {
        QUuid id;
        int index = 0;
        bool operator==(const MeasureVertex&) const = default;
    };
    using HandleTarget = std::variant<DraftVertex, MeasureVertex>;

    explicit MeasureToolController(ToolContext& context) : ToolController(context) {}

    void mouseDown(const ToolMouse& m) override;
    void mouseDragged(const ToolMouse& m) override;
    void mouseUp(const ToolMouse& m) override;
    void mouseMoved(const ToolMouse& m) override;
    bool keyDown(const ToolKeyEvent& key) override;

    // ---- what the editor and the heads-up display use ------------------------
    void cancelDraft();
    void setActiveMeasure(const std::optional<QUuid>& id);
    // The active measurement when it exists and is not locked.
    std::optional<MeasureAnnotation> activeMeasure() const;
    std::optional<MeasureAnnotation> draftAnnotation() const;
    std::optional<QString> statusText() const;
    void undoLastVertex();
    void finishDraft();
    // Sets the mode; a real change drops the draft and the active measurement.
    void setMode(Mode newMode);
    // The mode that draws a kind of measurement.
    static Mode modeFor(MeasureKind kind);

    // ---- hit tests -----------------------------------------------------------
    std::optional<HandleTarget> handleAt(const QPointF& viewPoint) const;
    // The measurement whose label (or, unless labelOnly, outline away from its
    // vertices) lies under a view point, topmost first; locked ones never.
    std::optional<QUuid> measureAt(const QPointF& viewPoint, bool labelOnly) const;

    MeasureToolControllerDelegate* delegate = nullptr; // not owned
    Mode mode = Mode::distance;
    std::optional<QUuid> activeMeasureID;
    double handleHitRadius = 12;
    double editDeadZone = 3;
    double closeThreshold = 14;
    double vertexSnapRadius = 12;
    double angleSnapDegrees = 3;
    std::vector<QPointF> vertices;
    std::optional<QPointF> candidate;
    std::optional<int> currentPageIndex;
    Press press = Press::none;
    QPointF pressDown;
    bool pressMoved = false;
    std::optional<HandleTarget> editTarget;
    QPointF editHandleStart;

private:
    struct SnapExclusions {
        std::optional<QUuid> measure;
        std::optional<int> draftIndex;
    };
    bool isPolyMode() const { return mode == Mode::perimeter || mode == Mode::area || mode == Mode::angle; }
    std::optional<MeasureAnnotation> buildAnnotation(std::vector<QPointF> points, MeasureKind kind,
                                                     bool closed) const;
    std::optional<QPointF> placementPoint(QPointF q, int pageNo, const std::optional<QPointF>& anchor,
                                          const SnapExclusions& exclusions) const;
    std::optional<QPointF> snapTarget(const QPointF& q, int pageNo, const SnapExclusions& exclusions) const;
    void updatePreview();
    void clearPreview();
    void refreshHUD();
    void commit(bool closed);
    bool beginDistance(const QPointF& q);
    void dragDistance(const QPointF& q);
    void finishDistance(const QPointF& q);
    bool claimDraftPage(const QPointF& q);
    void updateCandidate(const QPointF& q);
    void addVertex(const QPointF& q);
    void clickAt(const QPointF& q);
    std::optional<std::pair<QPointF, int>> handlePosition(const HandleTarget& target) const;
    void dragHandle(const HandleTarget& target, const QPointF& v);
    void clickHandle(const QPointF& q, const HandleTarget& target, int clicks);
    bool pressHandle(const QPointF& q);
    void dragPressedHandle(const QPointF& q);
    void releaseHandle(const QPointF& q, int clicks);
};

} // namespace davu
