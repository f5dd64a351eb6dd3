#pragma once

#include "pagetext/AttributedText.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

namespace davu {

// One line of page text before grouping.
struct EditableLine {
    QRectF rect; // page space
    QString text;
    QFont font;  // point size = the text's size in page points
    QColor color;
    // The text as runs of font and colour; empty means one run of `text` in
    // `font` and `color`.
    AttributedText attributed;
    // The y of the line's baseline in page space, when the page says where
    // its glyphs sit (not for recognised text).
    std::optional<double> baseline;

    AttributedText attributedOrPlain() const;
};

// An editable block of page text.
struct PageTextBlock {
    int pageIndex = 0;
    QRectF pageRect;
    QList<QRectF> lineRects;
    // The lines joined by "\n" where a line ends short of the block's right
    // edge (a paragraph end), by " " where it was wrapped.
    QString text;
    // The lines' runs joined by the same separators, with the line spacing as
    // its paragraph style.
    AttributedText attributedText;
    double lineSpacing = 0;
    // Where each line starts in `attributedText`, in block order (the first
    // at 0); a separator before a start is where the page broke the line.
    QList<qsizetype> lineStarts;
    // The lines' baselines (page y), in block order; empty when a line's is
    // not known.
    QList<double> baselines;
    QFont font;
    QColor color;
    bool isScanned = false;
    // Painted behind the text when the block is rewritten.
    std::optional<QColor> backgroundColor;
};

// Ascent + descent + leading of `font` laid out in page points (72 dots per
// inch), whatever the screen's density: a block's line spacing is its line
// pitch less this.
double naturalLineHeight(const QFont& font);

// Higher lines first (maximum y more than 2 points apart), else left to right.
bool precedesInReadingOrder(const EditableLine& a, const EditableLine& b);

// Sorts the lines into reading order (stable) and groups consecutive lines into blocks: a line joins the previous line's
// block when the vertical gap (previous minimum y minus this maximum y) is
// below 0.85 and above -0.6 times the taller line's height, the horizontal
// overlap is above -8 points and the font sizes differ by at most 2 points.
QList<PageTextBlock> groupLinesIntoBlocks(const QList<EditableLine>& lines, int pageIndex, bool isScanned,
                                          const std::optional<QColor>& backgroundColor);

// An empty block where typing starts at `point` (its top-left corner), kept
// 10 points inside the crop box and at least 120 points wide.
PageTextBlock makeEmptyTextBlock(const QRectF& cropBox, int pageIndex, const QPointF& point);

} // namespace davu
