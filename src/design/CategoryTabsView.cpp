/*
 * Holds a row of tab buttons, marks the selected one and decides which labels show. A click runs
 * through tabClicked to markSelection and then to onSelect, while setSelectedIndex stops at
 * markSelection, so a change made by code does not call back. refreshTabs applies the label mode,
 * and the two width methods tell what a mode would need without switching to it.
 */
#include "design/CategoryTabsView.h"

#include "design/DesignAccessibility.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"

#include <QPointer>

namespace davu {

CategoryTabsView::CategoryTabsView(const std::vector<Item>& items, QWidget* parent) : DSLayerView(parent), m_stack(new QHBoxLayout(this))
{
    layer().setCornerRadius(10);
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::fillHover()); });
    setAccessibleRole(this, QAccessible::PageTabList);
    m_stack->setSpacing(2);
    m_stack->setContentsMargins(3, 3, 3, 3);
    // Ties the strip's size to the layout's hint, so it grows and shrinks with its tabs.
    m_stack->setSizeConstraint(QLayout::SetFixedSize);
    for (size_t i = 0; i < items.size(); ++i) {
        // The handler holds a weak pointer and does nothing once the strip is gone.
        QPointer<CategoryTabsView> weak(this);
        const int index = int(i);
        auto* tab = new CategoryTabButton(items[i].title, items[i].iconID, items[i].toolTip, [weak, index] {
            if (weak)
                weak->tabClicked(index);
        });
        m_buttons.push_back(tab);
        m_stack->addWidget(tab);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSelectedIndex(0);
}

// The flag is set before refreshLook reads it. An index outside the range leaves no tab selected.
void CategoryTabsView::markSelection(int index)
{
    m_selectedIndex = index;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setSelectedTab(int(i) == index);
        m_buttons[i]->refreshLook();
    }
    // Only in this mode does a tab's compactness depend on the selection.
    if (m_labelMode == LabelMode::selectedOnly)
        refreshTabs();
}

void CategoryTabsView::setSelectedIndex(int index)
{
    markSelection(index);
}

void CategoryTabsView::tabClicked(int index)
{
    markSelection(index);
    if (onSelect)
        onSelect(index);
}

void CategoryTabsView::setLabelMode(LabelMode mode)
{
    if (mode == m_labelMode)
        return;
    m_labelMode = mode;
    refreshTabs();
}

void CategoryTabsView::refreshTabs()
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        bool compact = false;
        switch (m_labelMode) {
        case LabelMode::selectedOnly: compact = int(i) != m_selectedIndex; break;
        case LabelMode::none: compact = true; break;
        case LabelMode::all: compact = false; break;
        }
        if (compact != m_buttons[i]->compact())
            m_buttons[i]->setCompact(compact);
    }
    m_stack->invalidate();
    updateGeometry();
}

// Adds up full tabs, each its label plus 48 as in the button's size hint, the gaps and the margins
// of 3 on both sides. Labels of 40, 50 and 60 give 88 + 98 + 108 + 4 + 6 = 304.
qreal CategoryTabsView::widthWithAllLabels() const
{
    const int n = int(m_buttons.size());
    qreal sum = 0;
    for (auto* tab : m_buttons)
        sum += tab->labelWidth() + 36 + 12;
    return sum + m_stack->spacing() * std::max(n - 1, 0) + 6;
}

// Counts all tabs as compact and swaps one for the widest full tab, so the result is enough
// whichever tab is selected. Labels of 40, 50 and 60 give 108 + 4 + 6 - 36 + 108 = 190.
qreal CategoryTabsView::widthWithSelectedLabel() const
{
    const int n = int(m_buttons.size());
    if (n == 0)
        return 6;
    qreal widest = 0;
    for (auto* tab : m_buttons)
        widest = std::max<qreal>(widest, tab->labelWidth() + 36 + 12);
    return n * 36 + m_stack->spacing() * std::max(n - 1, 0) + 6 - 36 + widest;
}

} // namespace davu
