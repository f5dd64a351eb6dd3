#pragma once

#include "design/ClosureButton.h"
#include "design/ViewLayer.h"

namespace davu {

// The base of every button of the design system: borderless, with a drawn
// layer, tracking whether the pointer is over it and recolouring itself in
// refreshLook whenever hover, enabled state or appearance change.
class ChromeHoverButton : public ClosureButton {
public:
    ChromeHoverButton(const QString& title, Handler handler, QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering) { m_hovering = hovering; }
    // Recolours the button from its state; empty in the base.
    virtual void refreshLook() {}

    ViewLayer& layer() { return m_layer; }
    const ViewLayer& layer() const { return m_layer; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    // Composite controls: every click inside belongs to the button, never to
    // its labels, icons or boxes.
    void collapseHitTesting();
    // Draws what lies above the layer (the icon of an icon button).
    virtual void paintContent(QPainter&) {}

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    ViewLayer m_layer{this};
    bool m_hovering = false;
    bool m_collapses = false;
};

// The hit test of composite controls: a point (in the control's parent's
// coordinates) anywhere inside the control answers the control itself.
QWidget* hitTestCollapsingToSelf(QWidget* control, const QPoint& pointInParent);

} // namespace davu
