#pragma once
// Glyph widths of a simple font as the renderer measures them.

#include <QList>

#include <optional>

namespace davu {

class PdfObject;

namespace PdfFontWidths {

// The advance of codes 0 … 255 of a simple font dictionary (Type1,
// TrueType, MMType1), in thousandths of text space: its /Widths where it has
// them, else the font program's own, or for a standard font that is not
// embedded the metrics of the face that stands in for it. Nothing when the
// font cannot be loaded.
std::optional<QList<double>> simpleFont(const PdfObject& font);

} // namespace PdfFontWidths

} // namespace davu
