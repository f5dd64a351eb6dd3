#pragma once

#include "design/CategoryTabButton.h"
#include "design/ViewLayer.h"

#include <QHBoxLayout>
#include <functional>
#include <optional>
#include <vector>

namespace davu {

// A strip of category tabs on a rounded track. It can show every label, only
// the selected tab's label or none, and reports the widths it needs so its
// owner can pick the richest mode that fits.
class CategoryTabsView : public DSLayerView {
public:
    struct Item {
        QString title;
        QString iconID;
        std::optional<QString> toolTip;
    };
    enum class LabelMode { all, selectedOnly, none };

    explicit CategoryTabsView(const std::vector<Item>& items, QWidget* parent = nullptr);

    std::function<void(int)> onSelect;
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    LabelMode labelMode() const { return m_labelMode; }
    void setLabelMode(LabelMode mode);
    const std::vector<CategoryTabButton*>& buttons() const { return m_buttons; }

    void refreshTabs();
    qreal widthWithAllLabels() const;
    qreal widthWithSelectedLabel() const;

private:
    void tabClicked(int index);
    void markSelection(int index);

    int m_selectedIndex = 0;
    std::vector<CategoryTabButton*> m_buttons;
    QHBoxLayout* m_stack;
    LabelMode m_labelMode = LabelMode::all;
};

} // namespace davu
