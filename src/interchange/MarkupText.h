#pragma once

#include <QRectF>
#include <QString>

#include <utility>
#include <vector>

namespace davu {

class PdfPage;

// The page text under a text markup's quads, with the word and line breaks
// between the covered characters rebuilt; empty when nothing lies under them.
// With `useWindow` only the characters near the quads are visited.
QString textUnderQuads(const PdfPage& page, const std::vector<QRectF>& quads, bool useWindow);

// The (start, length) of page-text indexes worth visiting for the quads:
// the text selected by their union grown by 7 × 3 points, one character
// wider on each side; the whole text when that selects nothing.
std::pair<int, int> textSearchWindow(const PdfPage& page, const std::vector<QRectF>& rects, int length);

// Whether the text holds anything but spaces and tabs (line breaks count).
bool containsNonWhitespace(const QString& text);

} // namespace davu
