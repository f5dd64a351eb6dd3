/*
 * Builds one button per item in a row layout and keeps a single selected index for the whole
 * control. A click goes through select, which marks and then reports, while setSelectedIndex goes
 * straight to mark and stays silent. Both end in mark, the one place that writes the index and
 * pushes it to the buttons.
 */
#include "design/DSSegmentedView.h"

#include "design/DesignAccessibility.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"

#include <QPointer>

namespace davu {

DSSegmentedView::DSSegmentedView(const std::vector<Item>& items, bool equalWidths, bool small, QWidget* parent)
    : DSLayerView(parent), m_row(new QHBoxLayout(this))
{
    layer().setCornerRadius(10);
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::fillHover()); });
    setAccessibleRole(this, QAccessible::PageTabList);
    m_row->setSpacing(2);
    m_row->setContentsMargins(3, 3, 3, 3);
    for (size_t i = 0; i < items.size(); ++i) {
        QPointer<DSSegmentedView> weak(this);
        const int index = int(i);
        auto* segment = new DSSegmentButton(items[i].title, items[i].count, items[i].iconID, small, [weak, index] {
            if (weak)
                weak->select(index);
        });
        m_buttons.push_back(segment);
        m_row->addWidget(segment, 1);
    }
    if (equalWidths && !m_buttons.empty()) {
        // Equal widths give way to any segment whose content needs more.
        int widest = 0;
        for (auto* s : m_buttons)
            widest = std::max(widest, s->naturalWidth());
        for (auto* s : m_buttons)
            s->setPreferredWidth(widest);
    }
    setFixedHeight(small ? 32 : 34);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mark(0);
}

void DSSegmentedView::mark(int index)
{
    m_selectedIndex = index;
    for (size_t k = 0; k < m_buttons.size(); ++k) {
        // An index outside the row, such as -1, matches no button: every segment is then
        // unselected, yet selectedIndex still returns -1.
        m_buttons[k]->setSelectedSegment(int(k) == index);
        m_buttons[k]->refreshLook();
    }
}

void DSSegmentedView::setSelectedIndex(int index)
{
    mark(index);
}

void DSSegmentedView::select(int index)
{
    // Marking comes first so the handler already reads the new index. A click on the selected
    // segment reports again.
    mark(index);
    if (onSelect)
        onSelect(index);
}

} // namespace davu
