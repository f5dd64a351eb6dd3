#pragma once

#include "pageedit/InPageEditRunner.h"
#include "pageedit/TextEditRoom.h"
#include "pagetext/AttributedText.h"
#include "pagetext/PDFTextEditEngine.h"
#include "pagetext/PageTextBlock.h"
#include "pdfedit/PDFImageEditEngine.h"

#include <memory>
#include <optional>

namespace davu {

// What the inline text editor hands over: the new text as runs of font and
// colour at page size, font sizes in page points (absent: remove the block's
// text), and the edited frame in page space.
struct TextEditCommitResult {
    std::optional<AttributedText> attributedText;
    QRectF pageFrame;
};

// The text as a document laid out in points, one character format per run
// (font, size, weight, slant, colour), wrapped at `width` points, its line
// breaks kept within one paragraph; with a line spacing, every line lies the
// first font's natural height (see naturalLineHeight) plus that spacing
// below the one before, the page's own pitch.
std::shared_ptr<QTextDocument> makePatchDocument(const AttributedText& text, double width);

// Where the saved text wraps in a box `boxWidth` points wide: at the box's
// width (at least 40 points), or a hair wider where the text's widest line
// is over it by no more than measuring on screen explains; and that widest
// line, unwrapped, in points.
struct PatchWrap {
    double width = 0;
    double widestLine = 0;
};
PatchWrap patchWrap(const AttributedText& text, double boxWidth);

// The engine request for a committed block; none when there is nothing to do
// (an unscanned block without lines and without new text). The text keeps
// the top edge of the frame and grows downwards, at least 40 points wide (a
// hair wider when a line the box showed whole would otherwise wrap); when
// the page said where the block's first baseline lay, that baseline stays
// (moved with the frame), and the lines break where the page broke them as
// long as they still fit. A scanned block is painted over in its background
// colour instead of having glyphs removed.
// Text in place of page text grows down only through free space and is
// widened only where nothing stands: it stops above the page's other text
// (`around`) and the page's bottom edge. Where it needs more room than that
// it is set smaller as a whole until it fits, keeping the page's line breaks
// if that costs little, so it never covers text the edit leaves alone.
std::optional<PDFTextEditEngine::EditRequest> makeTextEditRequest(const PageTextBlock& block,
                                                                  const TextEditCommitResult& result,
                                                                  const TextEditSurroundings& around = {});

// The background work of the three in-page edits, for InPageEditRunner.
InPageEditRunner::Edit textEditJob(PDFTextEditEngine::EditRequest request, std::optional<QString> password);
InPageEditRunner::Edit imageEditJob(PageImageEditAction action, PDFImageEditEngine::LocatedImage image, int pageIndex,
                                    std::optional<QString> password);

} // namespace davu
