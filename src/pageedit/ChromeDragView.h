#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace davu {

// The phase that goes with every drag delta of the edit chrome: began and
// ended carry a zero delta.
enum class InlineEditDragPhase { began, changed, ended };

// One draggable part of the edit frame. It reports pointer movements as
// deltas from the previous event, measured in the reference view (else its
// parent, else itself), so the owner can move the part while it is dragged.
class ChromeDragView : public QWidget {
public:
    using Drag = std::function<void(QPointF delta, InlineEditDragPhase phase)>;
    using Body = std::function<void(QPainter& painter, const QRectF& bounds)>;

    explicit ChromeDragView(QWidget* parent = nullptr);

    Drag onDrag;
    // Absent: the part is invisible but still hit and dragged.
    Body drawBody;
    void setReference(QWidget* view) { m_reference = view; }
    QWidget* reference() const { return m_reference; }
    bool isDragging() const { return m_last.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* referenceView();
    QPointF pointIn(QMouseEvent* event);

    QPointer<QWidget> m_reference;
    std::optional<QPointF> m_last;
};

} // namespace davu
