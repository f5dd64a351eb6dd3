/*
 * Tests how lines of page text are ordered, joined into blocks and found again by a click, and how
 * an empty block and a page font are derived. Several cases feed hand-made lines straight to the
 * grouping, so a rectangle can sit exactly on a threshold; one reads a built PDF from its bytes to
 * its blocks. Coordinates are page points with y growing upwards, so a line with a larger y stands
 * higher and is read earlier. The cases share no state.
 */
#include "pagetext/PageTextBlock.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "support/PdfFixtureBuilder.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

// The defaults leave the rectangle as the one thing that varies, so a case does not split because
// of its font.
EditableLine line(QRectF rect, double size = 12, const QString& text = QStringLiteral("x"))
{
    QFont font;
    font.setPointSizeF(size);
    return EditableLine{rect, text, font, Qt::black};
}

} // namespace

TEST(PageTextBlocks, readingOrderIsTopDownThenLeftToRight)
{
    // Within 2 points of the same height: left first; 3 points higher: first whatever its x.
    EXPECT_TRUE(precedesInReadingOrder(line({10, 100, 50, 12}), line({80, 98, 50, 12})));
    EXPECT_FALSE(precedesInReadingOrder(line({80, 100, 50, 12}), line({10, 98, 50, 12})));
    EXPECT_TRUE(precedesInReadingOrder(line({300, 103, 50, 12}), line({10, 100, 50, 12})));
    // The caller's order does not matter.
    const auto blocks = groupLinesIntoBlocks({line({10, 86, 200, 12}, 12, "b"), line({10, 100, 200, 12}, 12, "a")}, 0,
                                             false, std::nullopt);
    // The lines went in bottom first, so "a b" shows that sorting comes before joining.
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].text, "a b");
}

TEST(PageTextBlocks, joinsOnlyStrictlyInsideTheThresholds)
{
    // The first line is 10 points high at y 100..110; the second line's
    // position is chosen so one measure sits exactly on its bound.
    struct Case {
        const char* name;
        QRectF second;
        double size;
        int blocks;
    };
    // The gap is the first line's bottom minus the second's top: 100 - 91.6 = 8.4 joins, 100 -
    // 91.5 = 8.5 does not. Overlap makes it negative: 100 - 105.9 = -5.9 joins, 100 - 106 = -6
    // does not. The first line ends at x 210, so 217.9 leaves 7.9 and 218 leaves 8. The last four
    // rows keep a vertical gap of 2, so only their own measure decides.
    const Case cases[] = {
        {"gap just below 0.85 h", {10, 100 - 8.4 - 10, 200, 10}, 12, 1},
        {"gap exactly 0.85 h", {10, 100 - 8.5 - 10, 200, 10}, 12, 2},
        {"overlap just above -0.6 h", {10, 95.9, 200, 10}, 12, 1},
        {"overlap exactly -0.6 h", {10, 96, 200, 10}, 12, 2},
        {"horizontal gap of 7.9", {217.9, 88, 100, 10}, 12, 1},
        {"horizontal gap of exactly 8", {218, 88, 100, 10}, 12, 2},
        {"sizes 2 apart", {10, 88, 200, 10}, 14, 1},
        {"sizes 3 apart", {10, 88, 200, 10}, 15, 2},
    };
    for (const Case& c : cases) {
        const auto blocks =
            groupLinesIntoBlocks({line({10, 100, 200, 10}, 12), line(c.second, c.size)}, 0, false, std::nullopt);
        EXPECT_EQ(blocks.size(), c.blocks) << c.name;
    }
}

TEST(PageTextBlocks, shortLinesEndParagraphsAndWrappedLinesJoinWithSpaces)
{
    const auto blocks = groupLinesIntoBlocks({line({10, 100, 200, 12}, 12, "wrapped line"),
                                              line({10, 86, 100, 12}, 12, "ends short"),
                                              line({10, 72, 200, 12}, 12, "next paragraph")},
                                             3, false, std::nullopt);
    ASSERT_EQ(blocks.size(), 1);
    // The first and third lines reach x 210 but the second stops at 110, so the break after it
    // becomes a newline and the one before it a space.
    EXPECT_EQ(blocks[0].text, "wrapped line ends short\nnext paragraph");
    EXPECT_EQ(blocks[0].lineRects.size(), 3);
    EXPECT_EQ(blocks[0].pageIndex, 3);
    EXPECT_GE(blocks[0].lineSpacing, 0);

    const auto single = groupLinesIntoBlocks({line({10, 100, 200, 12}, 12, "alone")}, 0, false, std::nullopt);
    ASSERT_EQ(single.size(), 1);
    // Spacing is measured between lines, so a lone line gives zero.
    EXPECT_EQ(single[0].lineSpacing, 0);
    EXPECT_EQ(single[0].text, "alone");
    EXPECT_TRUE(groupLinesIntoBlocks({}, 0, false, std::nullopt).isEmpty());
}

TEST(PageTextBlocks, emptyBlockStaysInsideTheCropBox)
{
    const QRectF crop(0, 0, 612, 792);
    struct Case {
        QPointF press;
        QRectF expected;
    };
    // The block hangs from the press: 500 - 21 = 479. At x 562 only 602 - 562 = 40 points remain
    // before the margin, so the width drops to 120 and the left edge moves to 602 - 120 = 482. At
    // y 5 the bottom would be -16 and is raised to 10.
    const Case cases[] = {
        {{100, 500}, {100, 479, 240, 21}},
        {{562, 500}, {482, 479, 120, 21}}, // 50 points from the right edge: ends 10 inside it
        {{100, 5}, {100, 10, 240, 21}},    // 5 points above the bottom: 10 above it
    };
    for (const Case& c : cases) {
        const PageTextBlock block = makeEmptyTextBlock(crop, 2, c.press);
        EXPECT_EQ(block.pageRect, c.expected) << c.press.x() << "," << c.press.y();
        EXPECT_TRUE(block.lineRects.isEmpty());
        EXPECT_TRUE(block.text.isEmpty());
        EXPECT_EQ(block.pageIndex, 2);
    }
}

TEST(PageTextBlocks, pageTextIsReadIntoBlocksAndClicksFindThem)
{
    FixturePage page;
    page.lines = {QStringLiteral("First heading line"), QStringLiteral("Second line of it")};
    page.fontSize = 14;
    auto opened = PdfDocument::openData(PdfFixtureBuilder().addPage(page).addPage(FixturePage{}).build());
    ASSERT_TRUE(opened.ok());
    const PdfDocument document = opened.value();

    const auto blocks = extractTextBlocks(document.page(0), 0);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_TRUE(blocks[0].text.contains("First heading line"));
    EXPECT_TRUE(blocks[0].text.contains("Second line of it"));
    EXPECT_EQ(blocks[0].lineRects.size(), 2);
    EXPECT_NEAR(blocks[0].font.pointSizeF(), 14, 0.5);
    EXPECT_FALSE(blocks[0].isScanned);
    EXPECT_TRUE(extractTextBlocks(document.page(1), 1).isEmpty());

    // A click inside, within 2 points of the edge, and beyond it.
    const QRectF r = blocks[0].pageRect;
    // The result is an index, so 0 is a hit and std::nullopt the miss.
    EXPECT_EQ(blockAt(blocks, r.center()), 0);
    EXPECT_EQ(blockAt(blocks, QPointF(r.left() - 1.5, r.center().y())), 0);
    EXPECT_EQ(blockAt(blocks, QPointF(r.left() - 3, r.center().y())), std::nullopt);
}

TEST(PageTextBlocks, pageFontNamesLoseTheirSubsetPrefixAndGiveTheirStyle)
{
    const QFont font = resolvePageFont(QStringLiteral("ABCDEF+NoSuchFamily-BoldItalic"), 11);
    // QFont::family() gives the requested name even when no such family is installed, so this does
    // not depend on the machine's fonts.
    EXPECT_EQ(font.family(), "NoSuchFamily");
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 11);
    const QFont plain = resolvePageFont(QStringLiteral("Helvetica"), 9);
    EXPECT_FALSE(plain.bold());
    EXPECT_FALSE(plain.italic());
    EXPECT_TRUE(resolvePageFont(QStringLiteral("Times-Oblique"), 9).italic());
    // A family named without its spaces finds the installed family.
    if (QFontDatabase::families().contains(QStringLiteral("DejaVu Serif"))) {
        EXPECT_EQ(resolvePageFont(QStringLiteral("XYZABC+DejaVuSerif-Bold"), 10).family(), "DejaVu Serif");
    }
}
