#pragma once

#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"
#include "design/VexaIconView.h"

#include <optional>

namespace davu {

// One tab of a CategoryTabsView: an icon and a label; compact tabs hide the
// label.
class CategoryTabButton : public ChromeHoverButton {
public:
    CategoryTabButton(const QString& title, const QString& iconID, const std::optional<QString>& toolTip,
                      Handler handler, QWidget* parent = nullptr);

    void refreshLook() override;

    bool isSelectedTab() const { return m_selected; }
    void setSelectedTab(bool selected) { m_selected = selected; }
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    VexaIconView* iconView() const { return m_iconView; }
    DSLabel* label() const { return m_label; }
    // The label's natural width, whether or not it shows.
    int labelWidth() const { return m_label->naturalWidth(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    VexaIconView* m_iconView;
    DSLabel* m_label;
    bool m_selected = false;
    bool m_compact = false;
};

} // namespace davu
