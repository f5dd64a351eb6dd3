#pragma once

#include "pageedit/ChromeDragView.h"
#include "tools/geometry/EditFrameHandle.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace davu {

// The edit frame around a box being edited in place: a dashed ring, eight
// resize handles, four invisible move grips along the ring and a round move
// button. It only draws and reports drags; the editor owns the box. Clicks on
// its empty parts reach the views below it.
class InlineEditFrameView : public QWidget {
public:
    using Phase = InlineEditDragPhase;

    explicit InlineEditFrameView(QWidget* parent = nullptr);

    std::function<void(QPointF delta, Phase phase)> onMove;
    std::function<void(EditFrameHandle handle, QPointF delta, Phase phase)> onResize;

    // Places ring, grips, handles and move button around the box (in this
    // view's coordinates); the move button goes above the box or below it.
    void layoutAround(const QRectF& box, bool moveButtonAbove);
    // The view in whose coordinates every part measures its drags.
    void setDragReference(QWidget* view);

    const std::optional<QRectF>& ring() const { return m_ring; }
    // Top, bottom, left and right strips.
    const QList<ChromeDragView*>& grips() const { return m_grips; }
    ChromeDragView* handle(EditFrameHandle handle) const { return m_handles.value(handle); }
    ChromeDragView* moveButton() const { return m_moveButton; }
    // The part a point (this view's coordinates) falls on: the move button
    // before handles, handles before grips; none on empty parts.
    QWidget* partAt(const QPointF& point) const;

    static constexpr double handleSide = 26;
    static constexpr double moveButtonSide = 34;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateHitRegion();

    std::optional<QRectF> m_ring;
    QList<ChromeDragView*> m_grips;
    QHash<EditFrameHandle, ChromeDragView*> m_handles;
    ChromeDragView* m_moveButton = nullptr;
};

} // namespace davu
