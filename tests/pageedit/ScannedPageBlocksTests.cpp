/*
 * Checks how a scanned page's text blocks are split by the rectangles of the glyphs the page
 * draws: a block with a line on or near a glyph counts as drawn, the others as the text layer. One
 * list of blocks runs against several glyph lists, and the halves are compared by text, in order.
 * A separate test covers a warning handed out once.
 */
#include "pageedit/ScannedPageBlocks.h"
#include "strings/Strings.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

// A block without lines keeps its default pageRect.
PageTextBlock scannedSplitBlock(const QString& text, QList<QRectF> lines)
{
    PageTextBlock block;
    block.text = text;
    block.lineRects = lines;
    for (const QRectF& r : lines)
        block.pageRect = block.pageRect.isNull() ? r : block.pageRect.united(r);
    return block;
}

QStringList scannedSplitTexts(const QList<PageTextBlock>& blocks)
{
    QStringList texts;
    for (const PageTextBlock& b : blocks)
        texts << b.text;
    return texts;
}

} // namespace

TEST(ScannedPageBlocks, blocksOverRealGlyphsAreDrawnTheRestAreTheTextLayer)
{
    const QList<PageTextBlock> blocks{
        scannedSplitBlock("over a glyph", {QRectF(10, 10, 50, 10)}),
        scannedSplitBlock("invisible layer", {QRectF(10, 100, 50, 10)}),
        scannedSplitBlock("second line over a glyph", {QRectF(10, 200, 50, 10), QRectF(10, 215, 50, 10)}),
        scannedSplitBlock("within the 1-point margin", {QRectF(100, 10, 50, 10)}),
        scannedSplitBlock("no lines", {}),
    };
    // The second glyph meets only the lower line of its block (y 215 to 225), so one line is
    // enough. The third starts at x 150.5, half a point past a block ending at 150.
    const QList<QRectF> glyphs{QRectF(20, 12, 5, 6), QRectF(30, 216, 5, 6), QRectF(150.5, 12, 5, 6)};
    // With no glyphs, even the block without lines counts as drawn; otherwise it falls to the
    // layer.
    const struct {
        const char* name;
        QList<QRectF> glyphs;
        QStringList drawn, layer;
    } cases[] = {
        {"glyphs on some lines", glyphs,
         {"over a glyph", "second line over a glyph", "within the 1-point margin"},
         {"invisible layer", "no lines"}},
        {"a page that draws no glyphs", {}, {},
         {"over a glyph", "invisible layer", "second line over a glyph", "within the 1-point margin", "no lines"}},
        {"a glyph 1.5 points away", {QRectF(151.5, 12, 5, 6)}, {}, scannedSplitTexts(blocks)},
    };
    for (const auto& c : cases) {
        const DrawnAndLayerBlocks split = splitDrawnAndLayerBlocks(blocks, c.glyphs);
        EXPECT_EQ(scannedSplitTexts(split.drawn), c.drawn) << c.name;
        EXPECT_EQ(scannedSplitTexts(split.layer), c.layer) << c.name;
    }
    for (const PageTextBlock& b : markedScanned(blocks, QColor(250, 240, 230))) {
        EXPECT_TRUE(b.isScanned);
        EXPECT_EQ(b.backgroundColor, QColor(250, 240, 230));
    }
}

TEST(ScannedPageBlocks, theMissingVietnameseWarningShowsOncePerRun)
{
    // Order matters, as state lasts between calls: passing true first must not use up the warning.
    EXPECT_EQ(takeVietnameseRecognitionWarning(true), std::nullopt);
    EXPECT_EQ(takeVietnameseRecognitionWarning(false), Strings::textEditOCRNeedMacOS14());
    EXPECT_EQ(takeVietnameseRecognitionWarning(false), std::nullopt);
    EXPECT_EQ(takeVietnameseRecognitionWarning(true), std::nullopt);
}
