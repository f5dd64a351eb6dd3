/*
 * Tests a page of tool cards on two levels: the static filter that turns a query into groups is
 * checked as plain data, and then a shown page is checked for its cards, layout, typing and press
 * callback. Small helpers cut groups down to titles and ids so that a whole result compares in one
 * step. Tests that read geometry resize and show the page and process events first, so that
 * pending layout work is done. The expected counts hang together: 6 popular entries and 43 in the
 * categories make the 49 cards.
 */
#include "doctools_ui/ToolsViewController.h"

#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/VexaIconView.h"
#include "doctools_ui/ToolGridItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>

namespace davu::test {
namespace {

struct ToolsPageShape {
    QString title;
    QStringList ids;
};

// Keeps the order of groups and tasks. A group without tasks would still give an entry, so the
// size of the result is the number of groups.
std::vector<ToolsPageShape> toolsPageShape(const std::vector<ToolsViewController::Group>& groups)
{
    std::vector<ToolsPageShape> shape;
    for (const auto& group : groups) {
        QStringList ids;
        for (const ToolTask& task : group.tasks)
            ids << task.id;
        shape.push_back({group.title, ids});
    }
    return shape;
}

// Flattens the groups, so a tool listed in two of them appears twice. Comparing with an exact list
// therefore also shows that nothing came up double.
QStringList toolsPageTitles(const std::vector<ToolsViewController::Group>& groups)
{
    QStringList titles;
    for (const auto& group : groups)
        for (const ToolTask& task : group.tasks)
            titles << task.title;
    return titles;
}

TEST(ToolsPageFilterTest, EmptyQueryShowsPopularThenEveryCategory)
{
    // A null string, blanks, and a tab with a newline must all count as no query.
    for (const QString& query : {QString(), QStringLiteral("   "), QStringLiteral("\t\n ")}) {
        const auto shape = toolsPageShape(ToolsViewController::groupsForQuery(query));
        // Stops here on a wrong count, since the indexes up to 6 below would run past the end.
        ASSERT_EQ(shape.size(), 7u);
        EXPECT_EQ(shape[0].title, QStringLiteral("Popular"));
        EXPECT_EQ(shape[0].ids, (QStringList{"merge", "split", "compress", "pdfToWord", "sign", "protect"}));
        const QStringList titles{"Organize", "Convert", "Edit", "Sign & Fill", "Security", "Optimize"};
        // In the order of the titles above. They add up to 43, the number the card count in the
        // view test relies on.
        const int sizes[] = {11, 8, 11, 2, 5, 6};
        for (int i = 0; i < 6; ++i) {
            // Popular holds index 0, so category i is at i + 1.
            EXPECT_EQ(shape[i + 1].title, titles[i]);
            EXPECT_EQ(shape[i + 1].ids.size(), sizes[i]);
        }
        EXPECT_TRUE(shape[1].ids.contains(QStringLiteral("merge"))); // popular tools appear again
    }
}

TEST(ToolsPageFilterTest, QueriesMatchFoldedTitlesOnly)
{
    struct Case {
        const char* query;
        QStringList expectedTitles; // empty: nothing matches
    };
    // Each list is the complete result. Matching "Organize" against category titles would bring in
    // that group's 11 tools instead of one. The letter đ has no Unicode decomposition, so
    // stripping accents alone would not turn it into d.
    const Case cases[] = {
        {"ocr", {"OCR"}},
        {"  ocr  ", {"OCR"}},
        {"pdfToWord", {}},     // identifiers are not searched
        {"Organize", {"Organize Pages"}}, // category titles are not searched
        {"MERGE", {"Merge PDF"}},
        {"mérgé", {"Merge PDF"}},
        {"đelete", {"Delete Pages"}},
        {"ĐELETE", {"Delete Pages"}},
        {"esign", {"eSign"}},
        {"zzz-no-such-tool", {}},
    };
    for (const Case& c : cases) {
        // The accented queries are UTF-8 literals and would be garbled if read as Latin-1.
        const auto groups = ToolsViewController::groupsForQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(toolsPageTitles(groups), c.expectedTitles) << c.query;
        for (const auto& group : groups)
            EXPECT_NE(group.title, QStringLiteral("Popular")) << c.query;
    }

    // "PDF" matches every title containing it in any case, grouped by category.
    const auto pdf = ToolsViewController::groupsForQuery(QStringLiteral("PDF"));
    // Checked from both sides: known titles must be present, and whatever is present must contain
    // the query.
    const QStringList titles = toolsPageTitles(pdf);
    for (const char* expected : {"Merge PDF", "PDF to Word", "PDFs to ZIP", "Image to PDF", "Rasterize PDF"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(expected))) << expected;
    for (const QString& title : titles)
        EXPECT_TRUE(title.contains(QStringLiteral("pdf"), Qt::CaseInsensitive)) << title.toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("OCR")));
    EXPECT_EQ(pdf.front().title, QStringLiteral("Organize"));
}

TEST(ToolsPageViewTest, BuildsCardsPerGroupAndTypingFilters)
{
    ToolsViewController page;
    page.resize(900, 640);
    page.show();
    EXPECT_EQ(page.groups().size(), 7u);
    // A popular tool has two cards, one in Popular and one in its category.
    EXPECT_EQ(page.cards().size(), 6u + 43u);
    // isHidden reads the label's own state, whereas isVisible would also depend on its parents
    // being shown.
    EXPECT_TRUE(page.emptyLabel()->isHidden());
    // The catalogue's symbols are all in the icon set.
    for (ToolGridItem* card : page.cards())
        EXPECT_FALSE(card->iconView()->image().isNull()) << card->toolID().toStdString();

    // Typing goes into the inner line edit, so the path from keystroke to filter is tested too,
    // not just applyFilter.
    auto* editor = page.searchField()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("split"));
    QApplication::processEvents();
    // Split is a popular tool as well; one card shows that Popular is left out while a query is
    // active.
    ASSERT_EQ(page.cards().size(), 1u);
    EXPECT_EQ(page.cards().front()->titleField()->text(), QStringLiteral("Split PDF"));

    page.applyFilter(QStringLiteral("nothing like this"));
    EXPECT_TRUE(page.cards().empty());
    EXPECT_FALSE(page.emptyLabel()->isHidden());
    EXPECT_EQ(page.emptyLabel()->text(), QStringLiteral("No tools found"));

    page.applyFilter(QString());
    EXPECT_EQ(page.cards().size(), 49u);
    EXPECT_TRUE(page.emptyLabel()->isHidden());
}

// Below the well a card has room for one line of title: every title fits
// that line whole, in a smaller face (never below 11 points) only when it is
// too wide for the card's 13-point one.
TEST(ToolsPageViewTest, EveryTitleFitsTheLineBelowTheWell)
{
    ToolsViewController page;
    page.resize(900, 640);
    page.show();
    QApplication::processEvents();
    const QFont regular = DSFont::system(13, QFont::DemiBold);
    const qreal smallest = DSFont::system(11, QFont::DemiBold).pointSizeF();
    ASSERT_FALSE(page.cards().empty());
    for (ToolGridItem* card : page.cards()) {
        const DSLabel* title = card->titleField();
        const QFontMetricsF metrics(title->font());
        SCOPED_TRACE(title->text().toStdString());
        EXPECT_LE(metrics.horizontalAdvance(title->text()), title->width());
        EXPECT_LE(metrics.height(), title->height());
        // QRect's bottom is one pixel short of the true edge, hence the + 1. On a card 92 high the
        // title must end at 82 or above.
        EXPECT_LE(title->geometry().bottom() + 1, card->height() - 10);
        EXPECT_GE(title->font().pointSizeF(), smallest - 0.01);
        // A smaller face is accepted only if the title would overflow at the regular size; titles
        // already at that size skip this check.
        if (title->font().pointSizeF() < regular.pointSizeF() - 0.01)
            EXPECT_GT(QFontMetricsF(regular).horizontalAdvance(title->text()), title->width());
    }
}

TEST(ToolsPageViewTest, CardsKeepTheirSizeAtEveryPageWidth)
{
    // Cards are 176 wide with gaps of at least 14. Four need 4 * 176 + 3 * 14 = 746 and five need
    // 936, so a width of 900 gives four columns. At 1300 the row ends at six because Popular has
    // no more.
    const struct {
        int pageWidth;
        int columns; // of the Popular group's first row
    } cases[] = {{900, 4}, {1300, 6}, {480, 2}, {300, 1}};
    for (const auto& c : cases) {
        ToolsViewController page;
        page.resize(c.pageWidth, 640);
        page.show();
        QApplication::processEvents();
        const std::vector<ToolGridItem*> cards = page.cards();
        ASSERT_GE(cards.size(), 6u);
        for (ToolGridItem* card : cards)
            ASSERT_EQ(card->size(), QSize(176, 92)) << c.pageWidth << " " << card->toolID().toStdString();
        // The Popular group's first row: its columns start at the left and
        // are at least the card spacing apart.
        int inRow = 1;
        // Counts the cards level with the first one, which inRow already includes. The limit of 6
        // keeps the count inside Popular.
        for (size_t i = 1; i < 6 && cards[i]->y() == cards[0]->y(); ++i, ++inRow)
            EXPECT_GE(cards[i]->x() - cards[i - 1]->geometry().right() - 1, 14) << c.pageWidth;
        EXPECT_EQ(inRow, c.columns) << c.pageWidth;
        EXPECT_EQ(cards[0]->x(), 0) << c.pageWidth;
    }
}

TEST(ToolsPageViewTest, TheNoResultsLabelStaysCentredNinetyBelowTheGridsTop)
{
    ToolsViewController page;
    page.resize(900, 640);
    page.show();
    QApplication::processEvents();
    page.applyFilter(QStringLiteral("nothing like this"));
    // The filter is not applied again, so the resize alone must move the label. The last width is
    // below the label's limit of 360.
    for (const int width : {900, 1400, 320}) {
        page.resize(width, 640);
        QApplication::processEvents();
        const QWidget* grid = page.emptyLabel()->parentWidget();
        const QRect label = page.emptyLabel()->geometry();
        EXPECT_EQ(label.top(), 90) << width;
        EXPECT_LE(label.width(), 360) << width;
        // Integer halving can be one off: a label 360 wide at x 270 has its centre at 449, while
        // half of 900 is 450.
        EXPECT_LE(std::abs(label.center().x() - grid->width() / 2), 1) << width;
    }
}

TEST(ToolsPageViewTest, PressingACardRunsItsToolEachTime)
{
    ToolsViewController page;
    page.resize(900, 640);
    page.show();
    QStringList ran;
    page.onRunTool = [&](const ToolTask& task) { ran << task.id; };
    // Fetched once and used for all the presses, so the test relies on a press not rebuilding the
    // cards.
    const auto cards = page.cards();
    ASSERT_GE(cards.size(), 7u);
    QTest::mouseClick(cards[2], Qt::LeftButton); // Popular: compress
    QTest::mouseClick(cards[2], Qt::LeftButton);
    QTest::mouseClick(cards[6], Qt::LeftButton); // Organize: merge
    EXPECT_EQ(ran, (QStringList{"compress", "compress", "merge"}));

    page.onRunTool = nullptr; // no owner: a press does nothing
    QTest::mouseClick(cards[0], Qt::LeftButton);
    EXPECT_EQ(ran.size(), 3);
}

TEST(ToolsPageViewTest, CardWellIsTheTintBlendedTowardWhite)
{
    // Red 0x3B is 59 / 255 = 0.231, and going 86% of the way to white gives about 0.892. The
    // tolerance of 0.01 covers rounding to 8-bit channels.
    const QColor well = ToolGridItem::wellColor(QColor(0x3B, 0x82, 0xF6));
    EXPECT_NEAR(well.redF(), 0.231 + (1 - 0.231) * 0.86, 0.01);
    EXPECT_NEAR(well.blueF(), 0.965 + (1 - 0.965) * 0.86, 0.01);
    // The blend is worked into the colour itself, not left as a translucent tint.
    EXPECT_EQ(well.alphaF(), 1.0);
}

} // namespace
} // namespace davu::test
