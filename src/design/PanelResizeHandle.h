#pragma once

#include <QWidget>
#include <functional>

namespace davu {

// The thin handle between a side panel and the document. It reports the width
// a drag asks for, the end of a drag and a double-click reset through its
// closures, shows the left-right resize cursor and paints an accent line while
// hovered or dragged. It applies no limits; the owner does.
class PanelResizeHandle : public QWidget {
public:
    enum class Edge { leftPanel = 0, rightPanel = 1 };

    explicit PanelResizeHandle(Edge edge, QWidget* parent = nullptr);

    Edge edge() const { return m_edge; }
    std::function<qreal()> currentWidth = [] { return 0.0; };
    std::function<void(qreal)> onResize;
    std::function<void()> onResizeEnded;
    std::function<void()> onReset;

    qreal dragStartX() const { return m_dragStartX; }
    qreal dragStartWidth() const { return m_dragStartWidth; }
    bool isHovering() const { return m_hovering; }
    bool isDragging() const { return m_dragging; }
    bool isFlipped() const { return true; }

    // The line drawn now: its rectangle and alpha (none while idle).
    QRectF lineRect() const;
    qreal lineAlpha() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Edge m_edge;
    qreal m_dragStartX = 0;
    qreal m_dragStartWidth = 0;
    bool m_hovering = false;
    bool m_dragging = false;
};

// The stored panel layout: whether the inspector shows (absent or not a
// boolean: shown) and a panel width (not a number: the default; else clamped).
bool storedInspectorVisible();
qreal storedPanelWidth(const QString& key, qreal defaultWidth, qreal minWidth, qreal maxWidth);

} // namespace davu
