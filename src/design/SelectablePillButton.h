#pragma once

#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"
#include "design/DSStackView.h"
#include "design/VexaIconView.h"

#include <optional>

namespace davu {

// A selectable option: a bordered pill (34 tall) or a borderless chip capsule
// (24 tall). A click only runs the handler; the owner marks the selection.
class SelectablePillButton : public ChromeHoverButton {
public:
    enum class Kind { pill, chip };

    SelectablePillButton(const QString& title, const std::optional<QString>& iconID, Kind kind, Handler handler, QWidget* parent = nullptr);

    void refreshLook() override;

    Kind kind() const { return m_kind; }
    bool isSelectedPill() const { return m_selected; }
    void setSelectedPill(bool selected) { m_selected = selected; }
    VexaIconView* iconView() const { return m_iconView; }
    DSLabel* label() const { return m_label; }

private:
    Kind m_kind;
    VexaIconView* m_iconView = nullptr;
    DSLabel* m_label;
    bool m_selected = false;
};

} // namespace davu
