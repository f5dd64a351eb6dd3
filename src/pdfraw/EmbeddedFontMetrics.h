#pragma once

#include "pdfraw/PDFIncrementalWriter.h"
#include "pdfraw/PDFRawFile.h"

#include <QByteArray>
#include <optional>

namespace davu {

// A TrueType font program whose horizontal header gives `ascent` and
// `descent` (thousandths of the em, as a PDF font descriptor states them) on
// the font's own units per em; none when it says so already or is not a
// TrueType program this can read.
std::optional<QByteArray> withTrueTypeVerticalMetrics(const QByteArray& font, double ascent, double descent);

// Qt embeds every font as TrueType on an em of 2048 units but copies the
// ascent and descent of a font designed on another em unscaled, so readers
// that measure glyph boxes from the program (MuPDF among them) see lines of
// text half as tall as they are. Rewrites, through `writer`, the embedded
// TrueType programs of the fonts `file`'s pages use so that they agree with
// their descriptors.
void mendEmbeddedFontMetrics(const PDFRawFile& file, PDFIncrementalWriter& writer);

} // namespace davu
