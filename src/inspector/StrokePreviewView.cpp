/*
 * Draws a wavy sample line on a rounded white card. paintEvent() hands the widget's whole area to
 * paintPreview(), which gets the width, the dashes and the alpha from three static helpers and
 * reads the colour and style from the public fields.
 */
#include "inspector/StrokePreviewView.h"

#include "design/DSPalette.h"
#include "design/Theme.h"
#include "design/ViewLayer.h"
#include "inspector/GlyphCanvas.h"
#include "inspector/InspectorGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace davu {

StrokePreviewView::StrokePreviewView(QWidget* parent) : QWidget(parent), color(DSPalette::textPrimary().current())
{
    makePassThrough(this);
}

// The limit from the height is applied last and so wins: at height 24 a width of 40 is drawn as
// 16, and a width of 0 as 0.5.
double StrokePreviewView::drawnWidth(double lineWidth, double height)
{
    return std::min(std::max(lineWidth, 0.5), height - 8);
}

// Patterns scale with half the stroke width, but never below their base size: dashed is 8 and 4 up
// to width 2, and 16 and 8 at width 4.
std::vector<double> StrokePreviewView::dashLengths(BorderStyle dash, double w)
{
    const double k = std::max(w / 2, 1.0);
    auto scaled = [k](std::vector<double> v) {
        for (double& x : v)
            x *= k;
        return v;
    };
    switch (dash) {
    case BorderStyle::solid: return {};
    case BorderStyle::dashed: return scaled({8, 4});
    case BorderStyle::dashDot: return scaled({8, 4, 2, 4});
    case BorderStyle::dashDotDot: return scaled({8, 4, 2, 4, 2, 4});
    // A dash of almost no length under round caps paints a dot as wide as the stroke; at width 4
    // the gap is 8.8.
    case BorderStyle::dotted: return {0.01, 2.2 * w};
    }
    return {};
}

double StrokePreviewView::strokeAlpha(double opacity)
{
    return std::max(opacity, 0.1);
}

void StrokePreviewView::paintPreview(QPainter& p, const QRectF& bounds) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The card is white in both appearances, so the sample shows its true colour.
    p.setPen(QPen(resolvedCGColor(this, DSPalette::border()), 1));
    p.setBrush(Qt::white);
    // The inset of half a unit keeps the border, 1 wide, wholly inside the bounds.
    p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    const double w = drawnWidth(lineWidth, bounds.height());
    // Round caps reach half the width beyond the ends of the path, so adding w / 2 leaves 10 free
    // on either side at any width.
    const QRectF r = bounds.adjusted(w / 2 + 10, 0, -(w / 2 + 10), 0);
    const double W = r.width();
    withUpwardY(p, bounds, [&] {
        const double midY = bounds.center().y();
        QPainterPath path(QPointF(r.left(), midY));
        path.cubicTo(QPointF(r.left() + 0.2 * W, midY + 5), QPointF(r.left() + 0.32 * W, midY - 5),
                     QPointF(r.center().x(), midY + 1));
        path.cubicTo(QPointF(r.left() + 0.68 * W, midY + 6), QPointF(r.left() + 0.84 * W, midY - 4),
                     QPointF(r.right(), midY));
        QColor c = color;
        c.setAlphaF(float(strokeAlpha(opacity)));
        p.setPen(glyphPen(c, w, dashLengths(dash, w), Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    });
    p.restore();
}

void StrokePreviewView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintPreview(p, QRectF(rect()));
}

} // namespace davu
