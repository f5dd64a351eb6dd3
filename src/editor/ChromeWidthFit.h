#pragma once
// How the editor's chrome adapts to the window's width: which tab labels the
// centred tabs show, the cap on the document name, and whether the tool strip
// keeps its labels and the zoom controls. Pure arithmetic on measured widths,
// so the thresholds are testable without windows.
#include "design/CategoryTabsView.h"

#include <optional>
#include <vector>

namespace davu {

struct ChromeWidthInputs {
    double windowWidth = 0;
    double nameWidth = 0;                // the document name's natural width
    std::optional<double> historyWidth;  // none while the group is not built
    std::optional<double> actionsWidth;
    double saveWidth = 0;
    double tabsWithAllLabels = 0;
    double tabsWithSelectedLabel = 0;
    double toolStripWidth = 0;           // see toolStripWidth()
    double viewControlsWidth = 0;
};

struct ChromeWidthFit {
    CategoryTabsView::LabelMode labelMode = CategoryTabsView::LabelMode::all;
    double nameCap = 220;
    bool zoomControlsShown = true;
    bool toolLabelsShown = true;

    bool operator==(const ChromeWidthFit&) const = default;

    // Room both sides of the centred tabs need; the larger side counts twice.
    static double sideReserve(const ChromeWidthInputs& in);
    // None when the width is not positive: nothing is to change then.
    static std::optional<ChromeWidthFit> compute(const ChromeWidthInputs& in);

    // One tile of the strip as the width count sees it.
    struct StripItem {
        double width = 0;               // fitting width (any other view)
        bool isToolTile = false;
        double minimumTileWidth = 42;   // the tile's box + 4 for a chip, else 42
        double labelWidth = 0;
    };
    // Tiles and dividers, the spacing between them, and the display button
    // (none: counted as 30).
    static double toolStripWidth(const std::vector<StripItem>& items, double spacing,
                                 std::optional<double> displayButtonWidth);
};

} // namespace davu
