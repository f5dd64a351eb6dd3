#pragma once

#include "design/DSSegmentButton.h"
#include "design/ViewLayer.h"

#include <QHBoxLayout>
#include <functional>
#include <optional>
#include <vector>

namespace davu {

// The segmented control: a rounded track holding a row of segments, one of
// which is selected. A click selects and reports through onSelect; assigning
// selectedIndex selects without reporting.
class DSSegmentedView : public DSLayerView {
public:
    struct Item {
        QString title;
        std::optional<int> count;
        std::optional<QString> iconID;
    };

    DSSegmentedView(const std::vector<Item>& items, bool equalWidths, bool small, QWidget* parent = nullptr);

    std::function<void(int)> onSelect;
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    const std::vector<DSSegmentButton*>& buttons() const { return m_buttons; }
    // What a click on a segment runs.
    void select(int index);

private:
    void mark(int index);

    int m_selectedIndex = 0;
    std::vector<DSSegmentButton*> m_buttons;
    QHBoxLayout* m_row;
};

} // namespace davu
