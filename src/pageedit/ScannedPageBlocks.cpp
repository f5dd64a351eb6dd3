/*
 * Sorts a page's text blocks by whether drawn glyphs lie under them, marks blocks as scanned and
 * hands out a one-time warning.
 */
#include "pageedit/ScannedPageBlocks.h"

#include "strings/Strings.h"

#include <atomic>

namespace davu {

DrawnAndLayerBlocks splitDrawnAndLayerBlocks(const QList<PageTextBlock>& blocks, const QList<QRectF>& realGlyphRects)
{
    DrawnAndLayerBlocks split;
    for (const PageTextBlock& block : blocks) {
        bool drawn = false;
        for (const QRectF& line : block.lineRects) {
            // Growing also gives a line of zero height an area, without which intersects would be
            // false for every glyph.
            const QRectF grown = line.adjusted(-1, -1, 1, 1);
            for (const QRectF& glyph : realGlyphRects) {
                if (grown.intersects(glyph)) {
                    drawn = true;
                    break;
                }
            }
            if (drawn)
                break;
        }
        (drawn ? split.drawn : split.layer).append(block);
    }
    return split;
}

QList<PageTextBlock> markedScanned(QList<PageTextBlock> blocks, const QColor& background)
{
    for (PageTextBlock& block : blocks) {
        block.isScanned = true;
        block.backgroundColor = background;
    }
    return blocks;
}

std::optional<QString> takeVietnameseRecognitionWarning(bool supportsVietnamese)
{
    static std::atomic<bool> shown{false};
    // The order matters: a call with support returns before exchange and does not use up the
    // warning. The atomic exchange lets just one of several threads get it.
    if (supportsVietnamese || shown.exchange(true))
        return std::nullopt;
    return Strings::textEditOCRNeedMacOS14();
}

} // namespace davu
