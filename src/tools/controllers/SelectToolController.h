#pragma once

#include "model/AnyAnnotation.h"
#include "tools/geometry/EditFrameHandle.h"
#include "tools/controllers/GestureKit.h"
#include "tools/controllers/ToolController.h"
#include "tools/state/ToolCursors.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QPointF>
#include <QUuid>
#include <functional>
#include <optional>
#include <variant>

namespace davu {

// The select tool: picks one annotation and moves, resizes, rotates or
// reshapes it, opens it on a click, and hands it to the editor in paste-style
// mode. Every drag step is computed from the copy taken at the press and the
// whole pointer travel, inside one continuous change of the store, so one
// gesture is one undo step.
class SelectToolController final : public ToolController {
public:
    struct Resize { EditFrameHandle handle; bool operator==(const Resize&) const = default; };
    struct Vertex { qint64 index; bool operator==(const Vertex&) const = default; };
    struct AddVertex { qint64 index; bool operator==(const AddVertex&) const = default; };
    struct None { bool operator==(const None&) const = default; };
    struct Move { bool operator==(const Move&) const = default; };
    struct Rotate { bool operator==(const Rotate&) const = default; };
    using Mode = std::variant<Resize, Vertex, AddVertex, None, Move, Rotate>;

    explicit SelectToolController(ToolContext& context);

    void mouseDown(const ToolMouse& mouse) override;
    void mouseDragged(const ToolMouse& mouse) override;
    void mouseUp(const ToolMouse& mouse) override;
    bool keyDown(const ToolKeyEvent& key) override;
    std::optional<QCursor> cursor(const ToolMouse& mouse) override;
    bool rotate(const ToolRotateGesture& gesture) override;
    void cancelInteraction() override;
    bool wantsShortcutKeys() const override { return true; }
    bool hasOpenGesture() const override;
    bool allowsPageReading() const override { return true; }
    bool leftPressToPage() const override { return m_clickedEmpty; }

    // The selected annotation with its page and selection frame, if shown.
    struct Selected {
        AnyAnnotation annotation;
        int page = 0;
        AnnotationCanvasView::SelectionHandles handles;
    };
    std::optional<Selected> selectedHandles() const;
    std::optional<int> annotationPage(const AnyAnnotation& annotation) const;
    bool bodyContains(const AnyAnnotation& annotation, const AnnotationCanvasView::SelectionHandles& handles,
                      const QPointF& canvasPoint) const;
    // The topmost annotation of a page under a page point (also the editor's
    // context menu asks this).
    std::optional<AnyAnnotation> hitAnnotation(qint64 pageIndex, const QPointF& pagePoint) const;
    // Page points around a measurement that still count as on it.
    double pickTolerance() const;

    bool toggleSelectionLock();
    bool nudgeSelection(int key, double time, bool shift);
    std::optional<ToolCursorKind> dragCursorKind(const ToolMouse& mouse) const;
    std::optional<ToolCursorKind> hoverCursorKind(const QPointF& canvasPoint) const;
    static bool opensOnSingleClick(const AnyAnnotation& annotation);

    // Played once each time a rotation lands on a multiple of 90 degrees.
    std::function<void()> onAlignmentTick;

    // Read-only view of the gesture, for the editor and for tests.
    const Mode& mode() const { return m_mode; }
    bool isDragging() const { return m_dragging; }
    const std::optional<QUuid>& targetID() const { return m_targetID; }
    const std::optional<AnyAnnotation>& overlayHit() const { return m_overlayHit; }
    bool clickedEmpty() const { return m_clickedEmpty; }
    const GestureKit::TrackpadRotation& trackpad() const { return m_trackpad; }

private:
    void resetState();
    void beginTarget(const AnyAnnotation& annotation, int page, const ToolMouse& mouse);
    void beginRotate(const AnyAnnotation& annotation, const SelectionHandleLayout::Frame& frame);
    void takeSnapshotIfNeeded();
    void dragMove(const ToolMouse& mouse);
    void dragResize(EditFrameHandle handle, const ToolMouse& mouse, bool shift, bool option);
    void dragRotate(const ToolMouse& mouse, bool shift);
    bool insertPendingVertex();
    void dragMeasureVertex(const QPointF& target, qint64 index);
    void dragVertex(const QPointF& target, qint64 index);
    void applyRotation(double degrees, bool shift);
    bool beginTrackpadRotation(const QPointF& canvasPoint);
    void moveToPageUnderCenter(const QUuid& id, const AnyAnnotation& annotation);
    void openOnClick(const AnyAnnotation& annotation, const ToolMouse& mouse);
    void openMarker(const AnyAnnotation& annotation);
    QPointF pointerOnTargetPage(const ToolMouse& mouse) const;
    QPointF clampToPage(const QPointF& p) const;

    Mode m_mode = None{};
    std::optional<QUuid> m_targetID;
    std::optional<AnyAnnotation> m_original;
    std::optional<int> m_targetPage;
    QPointF m_downView;
    QPointF m_downCanvas;
    QPointF m_downPDF;
    bool m_dragging = false;
    bool m_snapshotTaken = false;
    bool m_clickedEmpty = false;
    std::optional<QUuid> m_bodyHitID;
    bool m_wasSelectedOnDown = false;
    std::optional<AnyAnnotation> m_overlayHit;
    QPointF m_rotCenter;
    QPointF m_rotCenterPDF;
    GestureKit::RotationTracker m_rotation;
    bool m_rotByVertices = false;
    bool m_lastCardinal = false;
    QPointF m_vertexHandleStart;
    QPointF m_plusCenter;
    GestureKit::TrackpadRotation m_trackpad;
    std::optional<AnyAnnotation> m_pasteStyleHit;
    bool m_pasteStyleArmed = false;
};

} // namespace davu
