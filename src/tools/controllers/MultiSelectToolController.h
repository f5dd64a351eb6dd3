#pragma once

#include "model/AnyAnnotation.h"
#include "tools/geometry/EditFrameHandle.h"
#include "tools/controllers/GestureKit.h"
#include "tools/controllers/ToolController.h"
#include "tools/state/ToolCursors.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace davu {

// The multi-select tool: builds the multiple selection with a marquee or by
// clicking annotations one by one, nudges it with the arrow keys, and moves,
// resizes and rotates it as one group through the group frame. Each gesture
// is computed from the group as captured at its press and is one undo step.
class MultiSelectToolController final : public ToolController {
public:
    struct Resize { EditFrameHandle handle; bool operator==(const Resize&) const = default; };
    struct None { bool operator==(const None&) const = default; };
    struct Marquee { bool operator==(const Marquee&) const = default; };
    struct Move { bool operator==(const Move&) const = default; };
    struct Rotate { bool operator==(const Rotate&) const = default; };
    using Mode = std::variant<Resize, None, Marquee, Move, Rotate>;

    explicit MultiSelectToolController(ToolContext& context);

    void mouseDown(const ToolMouse& mouse) override;
    void mouseDragged(const ToolMouse& mouse) override;
    void mouseUp(const ToolMouse& mouse) override;
    bool keyDown(const ToolKeyEvent& key) override;
    std::optional<QCursor> cursor(const ToolMouse& mouse) override;
    bool rotate(const ToolRotateGesture& gesture) override;
    void cancelInteraction() override;
    bool deleteMultiSelection() override;
    bool hasOpenGesture() const override;

    // Removes the unlocked multi-selected annotations (nothing during a gesture).
    void deleteSelection();
    std::optional<ToolCursorKind> cursorKind(const QPointF& canvasPoint) const;

    // Played once each time the group's turn lands on a multiple of 90 degrees.
    std::function<void()> onAlignmentTick;

    const Mode& mode() const { return m_mode; }
    bool isDragging() const { return m_dragging; }
    const std::vector<AnyAnnotation>& originals() const { return m_originals; }

private:
    void resetState();
    void takeSnapshotIfNeeded();
    void captureGroup(int page);
    std::vector<AnyAnnotation> groupMembers() const;
    void startMarquee(const ToolMouse& mouse);
    void marqueeSelection(const ToolMouse& mouse);
    void clickToggle(const QPointF& canvasPoint);

    void beginRotate(const AnnotationCanvasView::GroupSelectionHandles& group);
    void beginResize(const AnnotationCanvasView::GroupSelectionHandles& group, EditFrameHandle handle);
    void dragMove(const ToolMouse& mouse);
    void dragResize(const QPointF& canvasPoint, EditFrameHandle handle, bool shift, bool option);
    void dragRotate(const ToolMouse& mouse);
    void rotateGroup(double degrees, bool shift);
    void applyScale(const QPointF& anchor, double sx, double sy);
    void applyRotation(double degrees);
    bool beginTrackpadRotation(const QPointF& canvasPoint);
    QPointF canvasToGroupPage(const QPointF& p) const;

    Mode m_mode = None{};
    bool m_dragging = false;
    bool m_snapshotTaken = false;
    QPointF m_downView;
    QPointF m_downCanvas;
    QPointF m_downPDF;
    QPointF m_marqueeStartCanvas;
    std::optional<int> m_marqueePage;
    std::vector<AnyAnnotation> m_originals;
    std::optional<int> m_groupPage;
    QRectF m_movingCanvasBox;
    QRectF m_groupPDFBox;
    QPointF m_groupCenterPDF;
    GestureKit::RotationTracker m_rotation;
    bool m_lastCardinal = true;
    GestureKit::TrackpadRotation m_trackpad;
};

} // namespace davu
