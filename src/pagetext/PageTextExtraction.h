#pragma once

#include "pagetext/PageTextBlock.h"

namespace davu {

class PdfPage;
struct PdfTextRun;

// The editable blocks of a page's text layer, in reading order: one line per
// text line of the page with the font and colour of its first character.
QList<PageTextBlock> extractTextBlocks(const PdfPage& page, int pageIndex);

// The font a page names ("ABCDEF+Family-BoldItalic"): the subset prefix
// dropped, the family before the first "-", bold and italic read from the name.
QFont resolvePageFont(const QString& fontName, double pointSize);

// A line's text as runs of the page's fonts and colours (other attributes of
// the page text dropped), trimmed; `text` in `fallbackFont` and black when the
// line has no styled runs.
AttributedText makeLineAttributedText(const PdfPage& page, const QList<PdfTextRun>& runs, const QString& text,
                                      const QFont& fallbackFont);

// The block under a page point: the first whose rectangle, grown by
// `tolerance` points, holds it.
std::optional<qsizetype> blockAt(const QList<PageTextBlock>& blocks, const QPointF& point, double tolerance = 2);

} // namespace davu
