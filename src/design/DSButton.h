#pragma once

#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"
#include "design/DSStackView.h"
#include "design/VexaIconView.h"

#include <optional>

namespace davu {

// The standard push button: a title with an optional leading icon and an
// optional trailing chevron, in one of seven styles fixed at building.
class DSButton : public ChromeHoverButton {
public:
    enum class Style { primary, secondary, outline, ghost, danger, hud, hudDanger };

    DSButton(const QString& title, const std::optional<QString>& iconID, Style style, bool chevron,
             Handler handler, qreal height = 32, QWidget* parent = nullptr);

    void refreshLook() override;
    void setTitle(const QString& text);
    // A title too long for the width the button is given wraps onto more
    // lines and the button grows taller than its height; otherwise the
    // title stays on one line and sets the button's width.
    void setTitleWraps(bool wraps);

    Style style() const { return m_style; }
    VexaIconView* iconView() const { return m_iconView; }
    DSLabel* label() const { return m_label; }
    VexaIconView* chevron() const { return m_chevron; }
    DSStackView* stack() const { return m_stack; }
    bool hasIcon() const { return m_hasIcon; }
    bool tintIcon() const { return m_tintIcon; }

    // The colours of a style, as the look table gives them.
    static DSColor textColor(Style style);
    static DSColor idleFill(Style style);
    static DSColor hoveredFill(Style style);

private:
    Style m_style;
    VexaIconView* m_iconView;
    DSLabel* m_label;
    VexaIconView* m_chevron;
    DSStackView* m_stack;
    bool m_hasIcon;
    bool m_tintIcon;
    int m_height;
};

} // namespace davu
