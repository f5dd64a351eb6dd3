#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace davu {

// The full-size overlay that holds the chrome of an edit in place. A click
// that hits no chrome counts as a click outside the edit inside
// outsideClickRect and reaches the views below elsewhere; wheel events go on
// to the page's scroll area when one is set.
class InlineEditLayerView : public QWidget {
public:
    explicit InlineEditLayerView(QWidget* parent = nullptr);

    std::optional<QRectF> outsideClickRect;
    std::function<void()> onClickOutside;
    QPointer<QAbstractScrollArea> scrollTarget;

    // Recomputes which parts of the layer take clicks: its visible children
    // and outsideClickRect. The owner calls it after moving the chrome.
    void updateHitRegion();
    // Whether a click at a point (layer coordinates) is the layer's own, that
    // is beside all chrome but inside outsideClickRect.
    bool takesClickAt(const QPointF& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace davu
