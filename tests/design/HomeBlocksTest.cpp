// The card grid's columns, the drop zone's PDF filter and the text prompt.
#include "design/AdaptiveCardGrid.h"
#include "design/DSInputField.h"
#include "design/DropZoneView.h"
#include "design/TextPromptSheet.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Every call makes new widgets without a parent, so no two grids in these tests share a card. Zero
// gives an empty list, which the empty-grid cases use.
std::vector<QWidget*> cards(int n)
{
    std::vector<QWidget*> out;
    for (int i = 0; i < n; ++i)
        out.push_back(new QWidget);
    return out;
}

TEST(HomeBlocksTest, CardGridPicksColumnsThatFit)
{
    struct Case {
        int cards;
        qreal width;
        std::optional<int> fixed;
        AdaptiveCardGrid::Shape shape;
    };
    // The widths sit on both sides of each switch: n columns need n * 150 + (n - 1) * 12. Five
    // cards fit in one row from 5 * 150 + 4 * 12 = 798; at 797 they drop straight to three
    // columns, although four would fit from 636. A fixed count wins over any width, so seven cards
    // in three columns take three rows even at 100. No cards still give one column, with zero
    // rows.
    const Case cases[] = {
        {5, 798, {}, {5, 1}}, {5, 797, {}, {3, 2}}, {5, 474, {}, {3, 2}}, {5, 473, {}, {2, 3}},
        {5, 312, {}, {2, 3}}, {5, 311, {}, {1, 5}}, {4, 636, {}, {4, 1}}, {4, 635, {}, {3, 2}},
        {7, 2000, 3, {3, 3}}, {7, 100, 3, {3, 3}},  {0, 800, {}, {1, 0}},
    };
    for (const Case& test : cases) {
        AdaptiveCardGrid grid(cards(test.cards));
        grid.fixedColumns = test.fixed;
        EXPECT_EQ(grid.columnsAndRows(test.width), test.shape) << test.cards << " at " << test.width;
    }
    AdaptiveCardGrid grid(cards(5));
    grid.resize(800, 132);
    // Qt holds back the resize event of a hidden widget until it is shown, so the grid is shown
    // before a card's geometry is read.
    grid.show();
    EXPECT_EQ(grid.cards()[1]->geometry(), QRect(162, 0, 150, 132)); // floor((800 - 48) / 5) wide
    EXPECT_EQ(AdaptiveCardGrid(cards(0)).contentHeight(500), 0);
}

TEST(HomeBlocksTest, DropZoneTakesOnlyLocalPDFFiles)
{
    QMimeData data;
    // The result keeps the order of the drop. The suffix matches in either case, and the https
    // address is dropped although it ends in .pdf, because it is not a local file.
    data.setUrls({QUrl::fromLocalFile("/tmp/a.pdf"), QUrl::fromLocalFile("/tmp/b.png"),
                  QUrl::fromLocalFile("/tmp/C.PDF"), QUrl(QStringLiteral("https://example.org/x.pdf"))});
    EXPECT_EQ(DropZoneView::acceptedPDFURLs(&data), (QStringList{"/tmp/a.pdf", "/tmp/C.PDF"}));
    QMimeData text;
    // Text that merely looks like a path does not count, as it carries no URL list.
    text.setText(QStringLiteral("/tmp/a.pdf"));
    EXPECT_TRUE(DropZoneView::acceptedPDFURLs(&text).isEmpty());
}

TEST(HomeBlocksTest, TextPromptAnswersTheTrimmedText)
{
    TextPromptSheet sheet(QStringLiteral("Rename"), QStringLiteral("New name:"), QStringLiteral("  a.pdf \n"));
    EXPECT_EQ(sheet.text(), QStringLiteral("a.pdf"));
    // Text set later is trimmed as well, so the trimming is not limited to the initial value.
    sheet.field()->setText(QStringLiteral("\tb "));
    EXPECT_EQ(sheet.text(), QStringLiteral("b"));
}

TEST(HomeBlocksTest, TextPromptSelectsTheGivenStartOfItsText)
{
    TextPromptSheet whole(QStringLiteral("Rename"), QStringLiteral("New name:"), QStringLiteral("gs4 copy.pdf"));
    whole.didPresent();
    EXPECT_EQ(whole.field()->editor()->selectedText(), QStringLiteral("gs4 copy.pdf"));
    TextPromptSheet stem(QStringLiteral("Rename"), QStringLiteral("New name:"), QStringLiteral("gs4 copy.pdf"));
    // Eight characters cover "gs4 copy" and leave ".pdf" unselected. The length is set before
    // didPresent(), which makes the selection; without it the whole text is selected, as above.
    stem.setSelectedLength(8);
    stem.didPresent();
    EXPECT_EQ(stem.field()->editor()->selectedText(), QStringLiteral("gs4 copy"));
}

} // namespace
