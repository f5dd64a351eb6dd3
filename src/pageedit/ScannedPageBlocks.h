#pragma once

#include "pagetext/PageTextBlock.h"

#include <QList>
#include <QRectF>
#include <optional>

namespace davu {

// A scanned page's text-layer blocks, split in their order: drawn blocks have
// a line (grown by 1 point) over at least one glyph the page really draws;
// the others are the invisible text layer of a scan, blocks without lines,
// and every block of a page that draws no glyphs.
struct DrawnAndLayerBlocks {
    QList<PageTextBlock> drawn;
    QList<PageTextBlock> layer;
};
DrawnAndLayerBlocks splitDrawnAndLayerBlocks(const QList<PageTextBlock>& blocks, const QList<QRectF>& realGlyphRects);

// The layer blocks marked scanned, painted over in `background` when rewritten.
QList<PageTextBlock> markedScanned(QList<PageTextBlock> blocks, const QColor& background);

// The warning that Vietnamese recognition is missing: its text the first time
// it is asked for in this process while recognition lacks Vietnamese, none
// otherwise (and none ever after).
std::optional<QString> takeVietnameseRecognitionWarning(bool supportsVietnamese);

} // namespace davu
