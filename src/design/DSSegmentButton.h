#pragma once

#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"
#include "design/DSStackView.h"
#include "design/VexaIconView.h"

#include <optional>

namespace davu {

// One segment of a DSSegmentedView: a title, an optional icon and an
// optional count badge.
class DSSegmentButton : public ChromeHoverButton {
public:
    DSSegmentButton(const QString& title, std::optional<int> count, const std::optional<QString>& iconID, bool small,
                    Handler handler, QWidget* parent = nullptr);

    void refreshLook() override;

    std::optional<int> count() const { return m_count; }
    void setCount(std::optional<int> count);
    bool isSelectedSegment() const { return m_selected; }
    void setSelectedSegment(bool selected) { m_selected = selected; }
    bool small() const { return m_small; }

    DSLabel* label() const { return m_label; }
    VexaIconView* iconView() const { return m_iconView; }
    DSLabel* badge() const { return m_badge; }
    DSLayerView* badgeBox() const { return m_badgeBox; }

    // The width the segment's content needs, icon included.
    int naturalWidth() const;
    // The width asked for when the control keeps its segments equal.
    void setPreferredWidth(int width);

    QSize sizeHint() const override;
    // Narrower than its natural width, a segment with a title drops its icon
    // first, so the title stays whole.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The room the icon takes in the row, 0 without an icon or a title.
    int iconShare() const;

    DSLabel* m_label;
    VexaIconView* m_iconView = nullptr;
    DSLabel* m_badge;
    DSLayerView* m_badgeBox;
    DSStackView* m_row;
    bool m_small;
    bool m_selected = false;
    std::optional<int> m_count;
    int m_preferredWidth = 0;
};

} // namespace davu
