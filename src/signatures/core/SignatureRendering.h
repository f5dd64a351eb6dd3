#pragma once

#include "signatures/core/SavedSignature.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

namespace davu {

// Drawing a signature fitted into a rectangle: scaled uniformly, as large as
// fits, centred, never distorted. The rectangle is in a space whose y grows
// downwards (a widget, an image), the space the drawing pad records in.

// Draws one saved signature of any kind. image is the loaded file of an image
// entry (ignored for the other kinds); ink colours drawn and typed entries.
// Returns false, drawing nothing, when painter is null or not active.
bool drawSavedSignature(QPainter* painter, const SavedSignature& entry, const QImage& image, const QColor& ink,
                        const QRectF& rect);

// Drawn strokes fitted into rect: filled variable-width outlines when every
// stroke's widths match its points (others are skipped), else 2-point lines.
void drawFittedStrokes(QPainter& painter, const std::vector<std::vector<QPointF>>& strokes,
                       const std::optional<std::vector<std::vector<double>>>& pointWidths, const QColor& ink,
                       const QRectF& rect);

// An outline from SignatureFonts::glyphPath (y up, box at the origin) fitted
// upright into rect and filled with ink. Nothing for an empty box or rect.
void drawFittedGlyphPath(QPainter& painter, const QPainterPath& outline, const QColor& ink, const QRectF& rect);

// The map drawFittedGlyphPath uses: outline space to rect, flipped upright.
std::optional<QTransform> fittedGlyphTransform(const QRectF& outlineBox, const QRectF& rect);

} // namespace davu
