#pragma once

#include "model/StyleEnums.h"

#include <QColor>
#include <QPen>
#include <QRectF>
#include <vector>

class QPainter;

namespace davu {

// A pen of the given width whose dash lengths are in points (Qt counts them in pen
// widths); an empty list is a solid line.
QPen glyphPen(const QColor& color, double width, const std::vector<double>& dashLengths, Qt::PenCapStyle cap);

// The glyphs of the inspector's tiles. Each draws into r in colour c with a painter
// whose y axis grows upwards (see withUpwardY).
void drawBorderGlyph(QPainter& p, BorderStyle style, const QRectF& r, const QColor& c);
void drawHatchGlyph(QPainter& p, HatchPattern pattern, const QRectF& r, const QColor& c);
void drawArrowGlyph(QPainter& p, ArrowEndStyle ends, const QRectF& r, const QColor& c);
// alignment: 0 left, 1 centre, 2 right.
void drawAlignmentGlyph(QPainter& p, int alignment, const QRectF& r, const QColor& c);
void drawVerticalAlignmentGlyph(QPainter& p, TextVerticalAlignment position, const QRectF& r, const QColor& c);
void drawFontSample(QPainter& p, const QString& fontName, const QRectF& r, const QColor& c);
void drawBoldGlyph(QPainter& p, const QRectF& r, const QColor& c);
void drawItalicGlyph(QPainter& p, const QRectF& r, const QColor& c);

// The dash lengths of a border glyph (empty: solid).
std::vector<double> borderGlyphDash(BorderStyle style);
// The font a font tile samples: the named family when installed, else the system font.
QFont fontSampleFont(const QString& fontName);

} // namespace davu
