#pragma once
// How the inspector's cards lay out their controls: vertical stacks, rows at
// the full width of their card, and grids of equal items.
#include <QWidget>
#include <optional>
#include <vector>

namespace davu {

class DSStackView;

enum class RowDistribution { equalSpacing, fillEqually };

DSStackView* inspectorStack(int spacing);
// One horizontal row of items at the full width of its stack.
QWidget* inspectorTileRow(const std::vector<QWidget*>& items, RowDistribution distribution, int spacing);
// Items in rows of n, the last row padded with empty placeholders one point high.
DSStackView* inspectorGrid(std::vector<QWidget*> items, int n, std::optional<int> itemWidth,
                       RowDistribution distribution, int rowSpacing, int outerSpacing);

template <typename T>
std::vector<QWidget*> asWidgets(const std::vector<T*>& list)
{
    return std::vector<QWidget*>(list.begin(), list.end());
}

} // namespace davu
