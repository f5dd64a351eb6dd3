#pragma once

#include "pdfraw/DrawnGlyphs.h"
#include "pdfraw/PDFIncrementalWriter.h"
#include "pdfraw/PDFRawFile.h"

namespace davu {

// Qt's PDF writer maps each glyph in a font's ToUnicode CMap to the character
// the font's own character map has for it: a ligature that shaping put in
// for "fl" reads as "ﬂ" (U+FB02) in every reader's text, and a glyph the
// character map has no character for reads as nothing. Rewrites, through
// `writer`, the ToUnicode maps of the fonts the first page of `file` (Qt's
// drawing of a text document) shows text in, so that each glyph reads as
// the characters `drawn` (that document's glyphs) says it stands for; where
// the page's glyphs cannot be told apart that way, a Latin ligature still
// reads as its letters.
void mendMiniPDFTextLayer(const PDFRawFile& file, PDFIncrementalWriter& writer, const DrawnGlyphs& drawn);

} // namespace davu
