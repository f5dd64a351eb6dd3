#pragma once
// One entry of the home window's sidebar: a symbol and a title; a press
// selects it.
#include "design/ViewLayer.h"

#include <functional>

namespace davu {

class DSLabel;
class VexaIconView;

class SidebarItemView : public DSLayerView {
public:
    SidebarItemView(const QString& symbol, const QString& title, std::function<void()> onClick,
                    QWidget* parent = nullptr);

    bool isSelected = false;
    bool isHovering() const { return m_hovering; }
    std::function<void()> onClick;
    QString symbol() const { return m_symbol; }
    DSLabel* label() const { return m_label; }
    VexaIconView* iconView() const { return m_icon; }
    void refreshLook();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_symbol;
    VexaIconView* m_icon;
    DSLabel* m_label;
    bool m_hovering = false;
};

} // namespace davu
