/*
 * Exercises styled text held as a list of runs, each with its own string, font and colour, plus
 * one optional line spacing for the whole. Two tests build such texts by hand and put them through
 * scaling and trimming. The third reads one from a generated PDF page by way of its text blocks,
 * then makes a block from a line that has no runs.
 */
#include "pagetext/AttributedText.h"
#include "pagetext/PageTextBlock.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "../support/PdfFixtureBuilder.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

QFont attributedFont(double size, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

// The runs differ in size, weight and colour, so merging them or swapping their styles shows up in
// a comparison. Leaving out the spacing gives a text with none set, which is not the same as a
// spacing of 0.
AttributedText twoRuns(const QString& first, const QString& second, std::optional<double> spacing = std::nullopt)
{
    AttributedText text;
    text.append(TextRun{first, attributedFont(12), Qt::black});
    text.append(TextRun{second, attributedFont(18, true), Qt::red});
    text.lineSpacing = spacing;
    return text;
}

} // namespace

TEST(AttributedText, scalingChangesEveryRunsSizeAndTheLineSpacing)
{
    // The expected sizes are 12 and 18 times the factor, so 1.5 gives 18 and 27. A spacing of 3.0
    // scales the same way, to 1.5 at factor 0.5, while an absent one stays absent.
    const struct {
        double factor;
        std::optional<double> spacing;
        double first, second;
        std::optional<double> scaledSpacing;
    } cases[] = {
        {2, 3.0, 24, 36, 6.0},
        {0.5, 3.0, 6, 9, 1.5},
        {1.5, std::nullopt, 18, 27, std::nullopt}, // no paragraph style: none added
    };
    for (const auto& c : cases) {
        const AttributedText scaled = scaleAttributedText(twoRuns("ab ", "cd", c.spacing), c.factor);
        ASSERT_EQ(scaled.runs.size(), 2);
        EXPECT_DOUBLE_EQ(scaled.runs[0].font.pointSizeF(), c.first);
        EXPECT_DOUBLE_EQ(scaled.runs[1].font.pointSizeF(), c.second);
        EXPECT_TRUE(scaled.runs[1].font.bold());
        EXPECT_EQ(scaled.runs[1].color, QColor(Qt::red));
        EXPECT_EQ(scaled.lineSpacing, c.scaledSpacing);
        EXPECT_EQ(scaled.string(), "ab cd");
        // And back again.
        EXPECT_EQ(scaleAttributedText(scaled, 1 / c.factor), twoRuns("ab ", "cd", c.spacing));
    }
}

TEST(AttributedText, trimmingDropsOuterSpaceAndKeepsTheRuns)
{
    // This character lies outside the 16-bit range and takes two QChars, which trimming must
    // neither split nor take for space.
    const QString surrogate = QString::fromUtf16(u"\U0001F600");
    // A run that trimming empties is dropped, so the count falls to 1 or 0. Space inside the text
    // stays: "ab " followed by " cd" keeps both blanks, one from each run.
    const struct {
        const char* name;
        AttributedText text;
        QString expected;
        qsizetype runs;
    } cases[] = {
        {"outer space and breaks", twoRuns(" \n\tab ", " cd \n "), "ab  cd", 2},
        {"nothing to trim", twoRuns("ab", "cd"), "abcd", 2},
        {"only space", twoRuns("  ", "\n"), "", 0},
        {"a whole run trimmed away", twoRuns("ab", "  "), "ab", 1},
        {"surrogates stay", twoRuns(surrogate, "x"), surrogate + "x", 2},
    };
    for (const auto& c : cases) {
        const AttributedText trimmed = trimAttributedWhitespace(c.text);
        EXPECT_EQ(trimmed.string(), c.expected) << c.name;
        EXPECT_EQ(trimmed.runs.size(), c.runs) << c.name;
    }
}

TEST(AttributedText, pageLinesKeepTheirRunsAndBlocksJoinThemWithStyledSeparators)
{
    FixturePage page;
    page.size = QSizeF(300, 200);
    // The baselines at 150 and 134 lie 16 apart, near enough for both lines to land in one block.
    page.extraContent = "BT /F1 12 Tf 0 g 20 150 Td (Plain ) Tj /F1 16 Tf 0.8 0 0 rg (Loud) Tj ET "
                        "BT /F1 12 Tf 0 g 20 134 Td (Next line) Tj ET";
    const PdfDocument document = PdfDocument::openData(PdfFixtureBuilder().addPage(page).build()).value();
    const QList<PageTextBlock> blocks = extractTextBlocks(document.page(0), 0);
    ASSERT_EQ(blocks.size(), 1);
    const AttributedText& text = blocks[0].attributedText;
    EXPECT_EQ(text.string(), blocks[0].text);
    // The first line reaches the block's right edge: the lines join with a space.
    EXPECT_EQ(text.string(), "Plain Loud Next line");
    // The runs are "Plain ", "Loud" and " Next line". The joining space takes the 12-point black
    // of "Plain ", which is also the second line's style, so the two form one run. With the style
    // of "Loud" it could not.
    ASSERT_GE(text.runs.size(), 3);
    EXPECT_EQ(text.runs[0].text, "Plain ");
    EXPECT_NEAR(text.runs[0].font.pointSizeF(), 12, 0.1);
    EXPECT_EQ(text.runs[0].color, QColor(Qt::black));
    EXPECT_EQ(text.runs[1].text, "Loud");
    EXPECT_NEAR(text.runs[1].font.pointSizeF(), 16, 0.1);
    // The red component 0.8 becomes 0.8 * 255 = 204.
    EXPECT_EQ(text.runs[1].color.red(), 204);
    // The separator takes the style of the line before it (that of its first character).
    EXPECT_EQ(text.runs.last().text, " Next line");
    EXPECT_EQ(text.lineSpacing, blocks[0].lineSpacing);
    // Lines without runs of their own (recognised text) still give one run.
    EditableLine plain{QRectF(0, 0, 50, 10), QStringLiteral("scanned"), attributedFont(9), Qt::blue};
    const QList<PageTextBlock> scanned = groupLinesIntoBlocks({plain}, 0, true, std::nullopt);
    // The single run is made from the line's own text, font and colour.
    ASSERT_EQ(scanned[0].attributedText.runs.size(), 1);
    EXPECT_EQ(scanned[0].attributedText.runs[0], (TextRun{"scanned", attributedFont(9), Qt::blue}));
}
