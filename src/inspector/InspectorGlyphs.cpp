/*
 * Draws the small pictures on the inspector's tiles with plain QPainter calls. The shape glyphs
 * work in the caller's y-up coordinates, so a larger y is higher on screen and QRectF::top() is
 * the visually lower edge. The text glyphs all go through drawCentredText, which turns the y axis
 * back for upright letters. Each drawing function saves the painter and restores it, directly or
 * through that helper, so no pen, brush or clip leaks to the caller.
 */
#include "inspector/InspectorGlyphs.h"

#include "design/DSFont.h"
#include "inspector/GlyphCanvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace davu {

// Lengths are divided by the width because Qt multiplies them by it again: a dash of 4.8 with a
// pen of 2.2 is stored as about 2.18. A width of 0 skips the division and gives a solid line.
QPen glyphPen(const QColor& color, double width, const std::vector<double>& dashLengths, Qt::PenCapStyle cap)
{
    QPen pen(color, width, Qt::SolidLine, cap, Qt::RoundJoin);
    if (!dashLengths.empty() && width > 0) {
        QList<qreal> pattern;
        for (double d : dashLengths)
            pattern << d / width;
        pen.setDashPattern(pattern);
        pen.setDashOffset(0);
    }
    return pen;
}

// The dashed styles are shrunk to 0.6 of their lengths to fit a tile, so {8, 4} becomes {4.8,
// 2.4}. The dotted lengths are already final.
std::vector<double> borderGlyphDash(BorderStyle style)
{
    auto scaled = [](std::vector<double> v) {
        for (double& x : v)
            x *= 0.6;
        return v;
    };
    switch (style) {
    case BorderStyle::solid: return {};
    // A dash of nearly no length: with the round cap of drawBorderGlyph it becomes a dot as wide
    // as the pen, 2.2, leaving about 2 clear before the next.
    case BorderStyle::dotted: return {0.01, 4.2};
    case BorderStyle::dashed: return scaled({8, 4});
    case BorderStyle::dashDot: return scaled({8, 4, 2, 4});
    case BorderStyle::dashDotDot: return scaled({8, 4, 2, 4, 2, 4});
    }
    return {};
}

void drawBorderGlyph(QPainter& p, BorderStyle style, const QRectF& r, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Flat caps keep dashes at their stated length; round ones would reach into the gaps by half
    // the pen width at each end.
    const Qt::PenCapStyle cap = style == BorderStyle::dotted ? Qt::RoundCap : Qt::FlatCap;
    p.setPen(glyphPen(c, 2.2, borderGlyphDash(style), cap));
    p.drawLine(QPointF(r.left() + 3, r.center().y()), QPointF(r.right() - 3, r.center().y()));
    p.restore();
}

void drawHatchGlyph(QPainter& p, HatchPattern pattern, const QRectF& r, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The swatch is the largest centred square that fits, less 2 so the outline stays inside r: a
    // 40 by 26 tile gives a side of 24.
    const double s = std::min(r.width(), r.height()) - 2;
    const QRectF sq(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    QPainterPath frame;
    frame.addRoundedRect(sq, 3, 3);

    p.save();
    // The hatch lines run to or past the square's edges, so the clip trims them to the rounded
    // frame.
    p.setClipPath(frame);
    QPainterPath lines;
    const double minX = sq.left(), maxX = sq.right(), minY = sq.top(), maxY = sq.bottom();
    auto diagonals = [&](bool cross) {
        // Each line climbs s over a run of s, so starts from -s up to s are needed to cover the
        // whole square. With s = 24 they begin at -24, -19.32 and so on, and the clip cuts what
        // falls outside.
        for (double d = -s; d < s; d += 4.68) {
            lines.moveTo(minX + d, minY);
            lines.lineTo(minX + d + s, maxY);
            if (cross) {
                lines.moveTo(minX + d, maxY);
                lines.lineTo(minX + d + s, minY);
            }
        }
    };
    switch (pattern) {
    case HatchPattern::none: break;
    case HatchPattern::horizontal:
        for (double y = minY + 1.8; y < maxY; y += 3.6) {
            lines.moveTo(minX, y);
            lines.lineTo(maxX, y);
        }
        break;
    case HatchPattern::vertical:
        for (double x = minX + 1.8; x < maxX; x += 3.6) {
            lines.moveTo(x, minY);
            lines.lineTo(x, maxY);
        }
        break;
    case HatchPattern::diagonal: diagonals(false); break;
    case HatchPattern::crosshatch: diagonals(true); break;
    // Dots are filled at once instead of being added to the path, so lines stays empty and the
    // stroking step below is skipped.
    case HatchPattern::dots:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (double x = minX + 2.5; x < maxX; x += 3.6)
            for (double y = minY + 2.5; y < maxY; y += 3.6)
                p.drawEllipse(QPointF(x, y), 0.9, 0.9);
        break;
    }
    if (!lines.isEmpty()) {
        p.setPen(QPen(c, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(lines);
    }
    p.restore();

    // The outline comes after the restore has lifted the clip, which would otherwise cut off the
    // outer half of its stroke.
    p.setPen(QPen(c, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    // No pattern is shown as an empty frame with a red stroke from lower left to upper right.
    if (pattern == HatchPattern::none) {
        p.setPen(QPen(QColor(0xFF, 0x3B, 0x30), 1.4));
        p.drawLine(QPointF(minX + 3, minY + 3), QPointF(maxX - 3, maxY - 3));
    }
    p.restore();
}

void drawArrowGlyph(QPainter& p, ArrowEndStyle ends, const QRectF& r, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double y = r.center().y();
    const double x0 = r.left() + 6, x1 = r.right() - 6;
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
    // The shaft stops 2 short of an end that has a head, so its round cap, 1 in radius, stays
    // within the head and does not blunt the tip.
    p.drawLine(QPointF(ends == ArrowEndStyle::doubleEnd ? x0 + 2 : x0, y),
               QPointF(ends == ArrowEndStyle::none ? x1 : x1 - 2, y));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    if (ends != ArrowEndStyle::none)
        p.drawPolygon(QPolygonF({QPointF(x1, y), QPointF(x1 - 7, y + 4.5), QPointF(x1 - 7, y - 4.5)}));
    if (ends == ArrowEndStyle::doubleEnd)
        p.drawPolygon(QPolygonF({QPointF(x0, y), QPointF(x0 + 7, y + 4.5), QPointF(x0 + 7, y - 4.5)}));
    p.restore();
}

// Draws four text lines from the top down, at most 20 wide. With w = 20 the second is 12.4 long
// and starts 0, 3.8 or 7.6 from x0 for left, centre and right. Values other than 1 and 2 draw as
// left.
void drawAlignmentGlyph(QPainter& p, int alignment, const QRectF& r, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
    const double w = std::min(r.width() - 8, 20.0);
    const double x0 = r.center().x() - w / 2;
    const std::pair<double, double> lines[] = {{6, w}, {2, 0.62 * w}, {-2, w}, {-6, 0.5 * w}};
    for (const auto& [dy, len] : lines) {
        const double start = alignment == 1 ? x0 + (w - len) / 2 : alignment == 2 ? x0 + w - len : x0;
        const double y = r.center().y() + dy;
        p.drawLine(QPointF(start, y), QPointF(start + len, y));
    }
    p.restore();
}

void drawVerticalAlignmentGlyph(QPainter& p, TextVerticalAlignment position, const QRectF& r, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(r.center().x() - 9.5, r.center().y() - 9.5, 19, 19);
    QColor faint = c;
    faint.setAlphaF(c.alphaF() * 0.45f);
    p.setPen(QPen(faint, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 2.5, 2.5);
    const double y0 = position == TextVerticalAlignment::top      ? box.bottom() - 4.5
                      : position == TextVerticalAlignment::middle ? box.center().y() + 2
                                                                  : box.top() + 8.5;
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(box.left() + 4, y0), QPointF(box.left() + 15, y0));
    p.drawLine(QPointF(box.left() + 4, y0 - 4), QPointF(box.left() + 11, y0 - 4));
    p.restore();
}

// An empty name returns the system font unchanged; otherwise only the family list changes and the
// size stays 12.5.
QFont fontSampleFont(const QString& fontName)
{
    // Names the system does not have resolve through the font configuration's
    // substitutes, the Linux way of finding "no such font": the interface font then.
    QFont f = DSFont::system(12.5);
    if (!fontName.isEmpty())
        f.setFamilies({fontName, QFont(DSFont::system(12.5)).family()});
    return f;
}

namespace {

// Centred one-line text, truncated at the tail, upright although the painter's y
// axis grows upwards.
void drawCentredText(QPainter& p, const QString& text, const QFont& font, const QRectF& r, const QColor& c)
{
    p.save();
    withUpwardY(p, r, [&] {
        const QFontMetricsF fm(font);
        const double h = fm.height();
        const QRectF line(r.left(), r.center().y() - h / 2, r.width(), h);
        p.setFont(font);
        p.setPen(c);
        p.drawText(line, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, r.width()));
    });
    p.restore();
}

} // namespace

// The sample text is the font's own name, set in that font and shortened with an ellipsis when the
// tile is too narrow.
void drawFontSample(QPainter& p, const QString& fontName, const QRectF& r, const QColor& c)
{
    drawCentredText(p, fontName, fontSampleFont(fontName), r, c);
}

void drawBoldGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    drawCentredText(p, QStringLiteral("B"), DSFont::system(15, QFont::Black), r, c);
}

void drawItalicGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    QFont f = DSFont::system(16);
    // Georgia comes first and the system family stands in where it is missing. Only the family
    // name is read from the size 15 font; the letter keeps size 16.
    f.setFamilies({QStringLiteral("Georgia"), DSFont::system(15).family()});
    f.setItalic(true);
    drawCentredText(p, QStringLiteral("I"), f, r, c);
}

} // namespace davu
