/*
 * Decides by plain sums which parts of the editor's chrome fit a window width; compute uses
 * sideReserve for the tabs and takes the tool strip's width as an input, which toolStripWidth can
 * count.
 */
#include "editor/ChromeWidthFit.h"

#include <algorithm>

namespace davu {

double ChromeWidthFit::sideReserve(const ChromeWidthInputs& in)
{
    // With a 300 wide name, a save width of 60 and no measured groups, left is 220 + 158 = 378,
    // right is 62 + 140 + 60 + 108 = 370, and the reserve is 2 * 378 + 24 = 780.
    const double left = std::min(in.nameWidth, 220.0) + 158;
    const double right = in.historyWidth.value_or(62) + in.actionsWidth.value_or(140) + in.saveWidth + 108;
    return 2 * std::max(left, right) + 24;
}

std::optional<ChromeWidthFit> ChromeWidthFit::compute(const ChromeWidthInputs& in)
{
    const double w = in.windowWidth;
    // Written as a negation so that NaN is refused as well.
    if (!(w > 0))
        return std::nullopt;
    using Mode = CategoryTabsView::LabelMode;
    ChromeWidthFit fit;
    const double reserve = sideReserve(in);
    if (in.tabsWithAllLabels + reserve <= w)
        fit.labelMode = Mode::all;
    else if (in.tabsWithSelectedLabel + reserve <= w)
        fit.labelMode = Mode::selectedOnly;
    else
        fit.labelMode = Mode::none;
    fit.nameCap = fit.labelMode == Mode::none ? 110 : 220;
    fit.zoomControlsShown = in.toolStripWidth + in.viewControlsWidth + 38 <= w;
    fit.toolLabelsShown = in.toolStripWidth + 38 <= w;
    return fit;
}

double ChromeWidthFit::toolStripWidth(const std::vector<StripItem>& items, double spacing,
                                      std::optional<double> displayButtonWidth)
{
    double sum = 0;
    // A label of 50 gives a tile of 58, a label of 30 the floor of 54.
    for (const StripItem& item : items)
        sum += item.isToolTile ? std::max({item.minimumTileWidth, item.labelWidth + 8, 54.0}) : item.width;
    // The int cast comes before the subtraction because an unsigned size of 0 would wrap; an empty
    // strip gets no spacing.
    sum += spacing * double(std::max<int>(int(items.size()) - 1, 0));
    return sum + displayButtonWidth.value_or(30);
}

} // namespace davu
