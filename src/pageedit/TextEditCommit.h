#pragma once

#include "pageedit/InPageEditRunner.h"
#include "pagetext/PDFTextEditEngine.h"
#include "pagetext/PageTextBlock.h"
#include "pdfedit/PDFImageEditEngine.h"

#include <QFont>
#include <optional>

namespace davu {

// What the inline text editor hands over: the new text (absent: remove the
// block's text) in its font and colour at page size, and the edited frame in
// page space.
struct TextEditCommitResult {
    std::optional<QString> text;
    QFont font;
    QColor color;
    QRectF pageFrame;
};

// The engine request for a committed block; none when there is nothing to do
// (an unscanned block without lines and without new text). The text keeps
// the top edge of the frame and grows downwards, at least 40 points wide;
// a scanned block is painted over in its background colour instead of having
// glyphs removed.
std::optional<PDFTextEditEngine::EditRequest> makeTextEditRequest(const PageTextBlock& block,
                                                                  const TextEditCommitResult& result);

// The background work of the three in-page edits, for InPageEditRunner.
InPageEditRunner::Edit textEditJob(PDFTextEditEngine::EditRequest request, std::optional<QString> password);
InPageEditRunner::Edit imageEditJob(PageImageEditAction action, PDFImageEditEngine::LocatedImage image, int pageIndex,
                                    std::optional<QString> password);

} // namespace davu
