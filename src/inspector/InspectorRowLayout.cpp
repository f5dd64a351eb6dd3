/*
 * Assembles the containers that the inspector's cards are made of. inspectorGrid cuts its items
 * into rows, passes each to inspectorTileRow and adds the result at full width to a stack from
 * inspectorStack. The returned widgets have no parent yet, so the caller has to place them.
 */
#include "inspector/InspectorRowLayout.h"

#include "design/DSSectionCard.h"
#include "design/DSStackView.h"

#include <QHBoxLayout>

namespace davu {

DSStackView* inspectorStack(int spacing)
{
    auto* s = new DSStackView(DSStackView::Orientation::vertical);
    s->setSpacing(spacing);
    s->setAlignment(DSStackView::Alignment::leading);
    return s;
}

QWidget* inspectorTileRow(const std::vector<QWidget*>& items, RowDistribution distribution, int spacing)
{
    auto* row = new QWidget;
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(spacing);
    for (size_t i = 0; i < items.size(); ++i) {
        if (distribution == RowDistribution::equalSpacing) {
            // Stretches go between items only, so the first and last touch the row's edges.
            if (i > 0)
                lay->addStretch(1);
            lay->addWidget(items[i], 0, Qt::AlignVCenter);
        } else {
            // Ignoring the size hints, together with equal stretch factors, gives every item the
            // same width whatever its content.
            items[i]->setSizePolicy(QSizePolicy::Ignored, items[i]->sizePolicy().verticalPolicy());
            lay->addWidget(items[i], 1);
        }
    }
    return row;
}

// n must be at least 1, as it is the loop's step. Seven items with n = 3 make rows starting at 0,
// 3 and 6, the last with one item and two placeholders. rowSpacing is the gap between items within
// a row, outerSpacing the gap between rows. No items give an empty stack.
DSStackView* inspectorGrid(std::vector<QWidget*> items, int n, std::optional<int> itemWidth,
                       RowDistribution distribution, int rowSpacing, int outerSpacing)
{
    auto* outer = inspectorStack(outerSpacing);
    for (size_t start = 0; start < items.size(); start += size_t(n)) {
        std::vector<QWidget*> chunk(items.begin() + qsizetype(start),
                                    items.begin() + qsizetype(std::min(items.size(), start + size_t(n))));
        while (chunk.size() < size_t(n)) {
            auto* placeholder = new QWidget;
            placeholder->setFixedHeight(1);
            chunk.push_back(placeholder);
        }
        // Done after the padding so that placeholders get the same width and the last row keeps
        // its columns.
        if (itemWidth)
            for (QWidget* item : chunk)
                item->setFixedWidth(*itemWidth);
        addFullWidthArrangedSubview(inspectorTileRow(chunk, distribution, rowSpacing), outer);
    }
    return outer;
}

} // namespace davu
