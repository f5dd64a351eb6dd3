/*
 * Exercises the small controls used for tool options: the grid of six positions, the row of colour
 * swatches, the drawn position glyph and the slider label texts. Selection is driven through real
 * clicks and accessibility presses, then read back from both the control and its tiles. The glyph
 * is checked twice, first as computed geometry with y pointing up and then as painted pixels with
 * y pointing down.
 */
#include "doctools_ui/ToolPositionGrid.h"
#include "doctools_ui/ToolSwatchRow.h"

#include "doctools_ui/ToolOptionLabels.h"
#include "inspector/InspectorGlyphTile.h"
#include "inspector/SwatchButton.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace davu::test {
namespace {

// Indexes run row by row, so index is 3 × row + column: 4 is row 1, column 1, "Bottom · Center".
// The grid built with 4 must therefore select that tile alone.
TEST(ToolOptionControlsTest, PositionIndexesNameTheirRowAndColumn)
{
    const char* names[] = {"Top · Left", "Top · Center", "Top · Right", "Bottom · Left", "Bottom · Center",
                           "Bottom · Right"};
    ToolPositionGrid grid(4);
    ASSERT_EQ(grid.tiles().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ToolPositionGrid::positionName(i), QString::fromUtf8(names[i]));
        EXPECT_EQ(grid.tiles()[size_t(i)]->toolTip(), QString::fromUtf8(names[i]));
        EXPECT_EQ(grid.tiles()[size_t(i)]->accessibleName(), QString::fromUtf8(names[i]));
        EXPECT_EQ(grid.tiles()[size_t(i)]->isSelectedTile(), i == 4);
    }
}

TEST(ToolOptionControlsTest, ClickingATileOrSwatchMovesTheOnlySelectionAndAgainKeepsIt)
{
    ToolPositionGrid grid(0);
    const QList<QColor> colors{Qt::gray, Qt::red, Qt::blue, Qt::black};
    ToolSwatchRow row(colors, 0);
    // The repeated 3 presses a tile that is already selected, which must not clear it. For the
    // swatches the targets become 3, 3 and 1.
    for (const int target : {3, 3, 5}) {
        grid.tiles()[size_t(target)]->click();
        EXPECT_EQ(grid.selectedIndex(), target);
        int selectedTiles = 0;
        // Adds up booleans, so a stale second selection would give 2 even if selectedIndex is
        // right.
        for (auto* tile : grid.tiles())
            selectedTiles += tile->isSelectedTile();
        EXPECT_EQ(selectedTiles, 1);

        const int swatch = target % 4;
        row.swatches()[size_t(swatch)]->accessibilityPerformPress();
        EXPECT_EQ(row.selectedIndex(), swatch);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(row.swatches()[size_t(i)]->isSelected(), i == swatch);
    }
}

TEST(ToolOptionControlsTest, SwatchesShowTheirColourAndAColourWithoutOneShowsBlack)
{
    struct Case {
        QColor color;
        const char* hex;
    };
    // Channels are scaled to 255 and rounded: 0.973 gives 248 (F8) and 0.882 gives 225 (E1). A
    // default QColor is invalid and must read as black.
    const Case cases[] = {{QColor::fromRgbF(1, 0.973f, 0.882f), "#FFF8E1"},
                          {QColor(0, 122, 255), "#007AFF"},
                          {QColor(), "#000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(ToolSwatchRow::swatchHex(c.color), QString::fromLatin1(c.hex)) << c.hex;
    ToolSwatchRow row({QColor(), Qt::white}, 0);
    EXPECT_EQ(row.swatches()[0]->hex(), std::optional<QString>("#000000"));
    EXPECT_EQ(row.swatches()[0]->width(), 26);
}

TEST(ToolOptionControlsTest, GlyphBarSitsWherePositionPutsItOnTheSmallPage)
{
    const QRectF rect(0, 0, 40, 40); // y up: outline 36 high, 26.64 wide, centred
    struct Case {
        int position;
        double barX;
        double barY;
    };
    // The outline spans x 6.68 to 33.32 and the bar is 9.5904 wide, so a centred bar starts at
    // 15.2048 and a right-hand one at 19.7296.
    const double left = 20 - 26.64 / 2, right = 20 + 26.64 / 2, bar = 26.64 * 0.36;
    // The y values are lower edges. The outline runs from 2 to 38, and the bar is 3 high with a
    // gap of 3, giving 38 - 6 = 32 at the top and 2 + 3 = 5 at the bottom.
    const Case cases[] = {{0, left + 4, 38 - 6},         {1, 20 - bar / 2, 38 - 6}, {2, right - 4 - bar, 38 - 6},
                          {3, left + 4, 2 + 3},          {4, 20 - bar / 2, 2 + 3},  {5, right - 4 - bar, 2 + 3}};
    for (const Case& c : cases) {
        const PositionGlyphGeometry g = positionGlyphGeometry(c.position, rect);
        EXPECT_NEAR(g.outline.height(), 36, 1e-9);
        EXPECT_NEAR(g.bar.x(), c.barX, 1e-9) << c.position;
        EXPECT_NEAR(g.bar.y(), c.barY, 1e-9) << c.position;
        EXPECT_NEAR(g.bar.width(), bar, 1e-9);
        EXPECT_NEAR(g.bar.height(), 3, 1e-9);
    }
    // Drawn upright (the canvas turns y up), position 4's bar is the ink at
    // the bottom centre and position 0's at the top left.
    const auto inkRows = [](int position) {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Together with the scale this maps y to 40 - y, so a bar at 32 to 35 lands near image
        // rows 5 to 8.
        painter.translate(0, 40);
        painter.scale(1, -1);
        drawPositionGlyph(painter, position, Qt::black, QRectF(0, 0, 40, 40));
        painter.end();
        // Finds the first fully opaque pixel, scanning rows downwards. The test relies on the page
        // outline being fainter than the bar; an opaque outline would be hit first, near the top,
        // for either position.
        QPoint opaque(-1, -1);
        for (int y = 0; y < 40 && opaque.x() < 0; ++y)
            for (int x = 0; x < 40; ++x)
                if (qAlpha(image.pixel(x, y)) == 255) {
                    opaque = {x, y};
                    break;
                }
        return opaque;
    };
    const QPoint top = inkRows(0), bottom = inkRows(4);
    EXPECT_LT(top.y(), 10);
    EXPECT_LT(top.x(), 14);
    EXPECT_GT(bottom.y(), 30);
    EXPECT_GT(bottom.x(), 14);
}

TEST(ToolOptionControlsTest, SliderLabelsReadPointsAndPercent)
{
    struct Case {
        double value;
        const char* points;
        const char* percent;
    };
    // Each number goes through both formatters, whatever its natural unit: 0.45 reads "0 pt" but
    // "45%", and 11 reads "11 pt" but "1100%".
    for (const Case& c : {Case{11, "11 pt", "1100%"}, Case{0.3, "0 pt", "30%"}, Case{0.05, "0 pt", "5%"},
                          Case{0.45, "0 pt", "45%"}, Case{96, "96 pt", "9600%"}, Case{0, "0 pt", "0%"}}) {
        EXPECT_EQ(ToolOptionLabels::formatPoints(c.value), QString::fromLatin1(c.points));
        EXPECT_EQ(ToolOptionLabels::formatPercent(c.value), QString::fromLatin1(c.percent));
    }
}

} // namespace
} // namespace davu::test
