#pragma once
// Where the new text of an edited block may lie on its page without covering
// text the edit leaves alone.
#include "pagetext/PageTextBlock.h"

#include <QList>
#include <QRectF>

#include <limits>

namespace davu {

// What lies around an edited block on its page, in page space (y up).
struct TextEditSurroundings {
    // The lines of the page's other text, which the edit leaves alone.
    QList<QRectF> untouchedLines;
    // The page's crop box; null when not known.
    QRectF pageBox;
};

// The lines of every block of `pageBlocks` but `edited`, and `pageBox`.
TextEditSurroundings textEditSurroundings(const PageTextBlock& edited, const QList<PageTextBlock>& pageBlocks,
                                          const QRectF& pageBox);

// The room new text has below its top edge, in page space (y up).
struct TextRoom {
    // Where the text's top edge may lie: where it was asked for, or lower
    // when untouched text stands beside its first line.
    double top = 0;
    bool topLowered = false;
    // The lowest y the text may reach: the top of the first untouched line
    // in its way, or the page's bottom edge.
    double bottom = -std::numeric_limits<double>::infinity();
    // How wide the text may be set from its left edge before it reaches
    // untouched text on its right.
    double maxWidth = std::numeric_limits<double>::infinity();
};

// The room for text `width` points wide from `left`, its top edge at `top`
// and its first line `firstLineHeight` high: it grows down through free space
// and stops above the first untouched line that overlaps its column.
TextRoom roomBelow(double left, double top, double width, double firstLineHeight, const TextEditSurroundings& around);

} // namespace davu
