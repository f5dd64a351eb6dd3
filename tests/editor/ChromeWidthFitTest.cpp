// The chrome's width thresholds: tab labels, the document-name cap, the tool
// strip's labels and the zoom controls, each at and just past its threshold.
#include "editor/ChromeWidthFit.h"

#include <gtest/gtest.h>

using namespace davu;
using Mode = CategoryTabsView::LabelMode;

namespace {
// name 100, history 62, actions 109, save 86: left 258, right 365, reserve 754.
ChromeWidthInputs widthFitInputs(double width)
{
    // Only the window width varies between cases; a case that needs another input changes its copy
    // afterwards. The wider side counts twice because the tabs are centred: 2 * 365 + 24 = 754, so
    // all labels need 754 + 740 = 1494 and the selected one alone 754 + 388 = 1142.
    ChromeWidthInputs in;
    in.windowWidth = width;
    in.nameWidth = 100;
    in.historyWidth = 62;
    in.actionsWidth = 109;
    in.saveWidth = 86;
    in.tabsWithAllLabels = 740;
    in.tabsWithSelectedLabel = 388;
    in.toolStripWidth = 800;
    in.viewControlsWidth = 150;
    return in;
}
} // namespace

TEST(ChromeWidthFit, TabLabelsAndNameCapFollowTheSideReserve)
{
    struct Case {
        const char* name;
        ChromeWidthInputs in;
        Mode mode;
        double cap;
    };
    // With 140 in place of 109 the right side grows to 396, the reserve to 2 * 396 + 24 = 816, and
    // the threshold to 816 + 740 = 1556.
    ChromeWidthInputs unbuilt = widthFitInputs(1556); // groups not built: 62 and 140
    unbuilt.historyWidth.reset();
    unbuilt.actionsWidth.reset();
    ChromeWidthInputs unbuiltNarrower = unbuilt;
    unbuiltNarrower.windowWidth = 1555;
    // The reserve is 2 * 378 + 24 = 780, and 780 + 740 = 1520. Counting the full 400 would move
    // the threshold to 1880 and fail this case.
    ChromeWidthInputs longName = widthFitInputs(1520); // name capped at 220: left 378 wins
    longName.nameWidth = 400;
    ChromeWidthInputs longNameNarrower = longName;
    longNameNarrower.windowWidth = 1519;
    const Case cases[] = {
        {"every label exactly fits", widthFitInputs(1494), Mode::all, 220},
        {"one point short of every label", widthFitInputs(1493), Mode::selectedOnly, 220},
        {"the selected label exactly fits", widthFitInputs(1142), Mode::selectedOnly, 220},
        {"no label fits: the name cap drops", widthFitInputs(1141), Mode::none, 110},
        {"unbuilt groups count 62 and 140", unbuilt, Mode::all, 220},
        {"unbuilt groups, one point short", unbuiltNarrower, Mode::selectedOnly, 220},
        {"a long name counts at most 220", longName, Mode::all, 220},
        {"a long name, one point short", longNameNarrower, Mode::selectedOnly, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fit = ChromeWidthFit::compute(c.in);
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(fit->labelMode, c.mode);
        EXPECT_EQ(fit->nameCap, c.cap);
    }
}

TEST(ChromeWidthFit, StripLabelsAndZoomControlsNeedTheStripWidthPlusMargins)
{
    struct Case {
        double width;
        bool zoom;
        bool labels;
    };
    // Strip 800, zoom controls 150: zoom from 988, labels from 838.
    const Case cases[] = {{988, true, true}, {987, false, true}, {838, false, true}, {837, false, false}};
    // The margins come to 38: 800 + 38 = 838 for the labels, and 150 more for the zoom controls.
    // The controls therefore go first as the window narrows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const auto fit = ChromeWidthFit::compute(widthFitInputs(c.width));
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(fit->zoomControlsShown, c.zoom);
        EXPECT_EQ(fit->toolLabelsShown, c.labels);
    }
    // A window not laid out yet has no usable width, so compute returns an empty optional instead
    // of a fit with everything hidden.
    for (double nothing : {0.0, -5.0})
        EXPECT_FALSE(ChromeWidthFit::compute(widthFitInputs(nothing)).has_value()) << "no width, no change";
}

TEST(ChromeWidthFit, ToolStripWidthCountsTilesByTheirWidestPart)
{
    using Item = ChromeWidthFit::StripItem;
    const Item shortLabel{0, true, 42, 20};  // 54: the floor
    const Item longLabel{0, true, 42, 70};   // 78: label + 8
    const Item chip{0, true, 96, 30};        // 96: the chip's box + 4
    const Item divider{13, false, 42, 0};    // its own width
    struct Case {
        const char* name;
        std::vector<Item> items;
        std::optional<double> displayButton;
        double expected;
    };
    // Spacing goes between items only: four items take three gaps of 2, giving 241 + 6 + 34 = 281.
    // The empty row must not subtract a gap, so it is just the 30 counted for the missing button.
    const Case cases[] = {
        {"each kind with spacing", {shortLabel, longLabel, chip, divider}, 34, 54 + 78 + 96 + 13 + 3 * 2 + 34},
        {"no display button counts 30", {shortLabel}, std::nullopt, 54 + 30},
        {"an empty row", {}, std::nullopt, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChromeWidthFit::toolStripWidth(c.items, 2, c.displayButton), c.expected);
    }
}
