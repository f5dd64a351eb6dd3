#pragma once

#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>

namespace davu {

// The round move or resize handle of the inline editors: an accent disc with
// a white symbol. It reports each drag step as the pointer's movement since
// the previous step, in the window's coordinates with y upward (a drag down
// gives a negative height).
class DragHandleView : public QWidget {
public:
    enum class Symbol { move, resize };

    explicit DragHandleView(QWidget* parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    // Sets the symbol and the cursor that goes with it, and redraws.
    void setSymbol(Symbol symbol);
    std::function<void(QSizeF movement)> onDrag;
    bool isDragging() const { return m_lastPoint.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPointF> windowPoint(QMouseEvent* event) const;

    Symbol m_symbol = Symbol::move;
    std::optional<QPointF> m_lastPoint;
};

} // namespace davu
