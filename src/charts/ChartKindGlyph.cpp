/*
 * Draws a small picture for a chart kind with plain painter calls, in fixed coordinates of one
 * design box. paintEvent passes the widget's rectangle and the current surface colour to the
 * static draw, which scales and centres the box, lays down the baseline where the kind has one and
 * paints the marks over it. Helpers and branches set pen and brush themselves, so none depends on
 * what was drawn before.
 */
#include "charts/ChartKindGlyph.h"

#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace davu {

namespace {

// Fixed picture colours; they do not follow the appearance.
const QColor blue = QColor::fromRgbF(0.231f, 0.51f, 0.965f);
const QColor amber = QColor::fromRgbF(0.961f, 0.62f, 0.043f);
const QColor green = QColor::fromRgbF(0.133f, 0.773f, 0.369f);
const QColor violet = QColor::fromRgbF(0.545f, 0.361f, 0.965f);
const QColor red = QColor::fromRgbF(0.937f, 0.267f, 0.267f);
const QColor slate = QColor::fromRgbF(0.796f, 0.835f, 0.882f);

constexpr qreal boxWidth = 104, boxHeight = 66;

// Needs at least one point, because the path starts at front(). The path stays open; a closed
// outline has to repeat its first point.
void polyline(QPainter& p, const std::vector<QPointF>& points, const QColor& color, qreal width)
{
    QPainterPath path(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void fillBox(QPainter& p, const QRectF& r, const QColor& color, qreal radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.drawRect(r);
}

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// A wedge about (52, 34), radius 22; angles in the y-down box, growing clockwise on screen.
void wedge(QPainter& p, qreal from, qreal to, const QColor& color)
{
    const QPointF centre(52, 34);
    const QRectF circle(centre.x() - 22, centre.y() - 22, 44, 44);
    // Starting at the centre makes arcTo add the first straight edge, and closeSubpath adds the
    // second. For from = -90 and to = 108 Qt gets a start of 90, the top of the circle, and a
    // sweep of -198, which runs clockwise.
    QPainterPath path(centre);
    // Qt's angles run counter-clockwise in a y-down system, so they are negated.
    path.arcTo(circle, -from, -(to - from));
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

} // namespace

ChartKindGlyph::ChartKindGlyph(ChartKind kind) : m_kind(kind)
{
    // Lets clicks fall through to the widget beneath, such as the card holding the glyph.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The surface colour is resolved at paint time, so a change of appearance needs a repaint.
    redrawOnAppearanceChange(this);
}

bool ChartKindGlyph::hasBaseline(ChartKind kind)
{
    return kind != ChartKind::pie && kind != ChartKind::doughnut && kind != ChartKind::radar;
}

void ChartKindGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    draw(p, m_kind, QRectF(rect()), resolvedCGColor(this, DSPalette::surface()));
}

void ChartKindGlyph::draw(QPainter& p, ChartKind kind, const QRectF& bounds, const QColor& surface)
{
    // The tighter side sets the scale. In a 78 by 46 area that is 46 / 66, about 0.70, so the
    // picture is about 72.5 wide and 2.8 is left on each side.
    const qreal s = std::min(bounds.height() / boxHeight, bounds.width() / boxWidth);
    // Written as a negation so that a NaN scale is turned away together with zero and negative
    // ones.
    if (!(s > 0))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(bounds.left() + (bounds.width() - boxWidth * s) / 2, bounds.top() + (bounds.height() - boxHeight * s) / 2);
    p.scale(s, s);
    if (hasBaseline(kind))
        polyline(p, {{6, 60}, {100, 60}}, slate, 1);
    switch (kind) {
    case ChartKind::line: polyline(p, {{8, 52}, {30, 40}, {52, 44}, {74, 26}, {96, 18}}, violet, 2.6); break;
    case ChartKind::bar:
        for (const QRectF& r : {QRectF(12, 32, 16, 28), QRectF(38, 20, 16, 40), QRectF(64, 26, 16, 34), QRectF(90, 10, 16, 50)})
            fillBox(p, r, blue, 2);
        break;
    case ChartKind::horizontalBar:
        for (const QRectF& r : {QRectF(10, 8, 86, 9), QRectF(10, 21, 70, 9), QRectF(10, 34, 58, 9), QRectF(10, 47, 40, 9)})
            fillBox(p, r, green, 2);
        break;
    case ChartKind::stackedBar: {
        const qreal ab[4][2] = {{20, 14}, {26, 16}, {22, 20}, {30, 18}};
        for (int i = 0; i < 4; ++i) {
            const qreal x = 12 + 26 * i, a = ab[i][0], b = ab[i][1];
            // b sits on top of a: with 20 and 14 the amber part spans 26 to 40 and the blue part
            // 40 to 60, ending on the baseline.
            fillBox(p, QRectF(x, 60 - a - b, 16, b), amber, 0);
            fillBox(p, QRectF(x, 60 - a, 16, a), blue, 0);
        }
        break;
    }
    case ChartKind::groupedBar: {
        const qreal ab[4][2] = {{26, 34}, {38, 30}, {32, 44}, {46, 40}};
        for (int i = 0; i < 4; ++i) {
            const qreal a = ab[i][0], b = ab[i][1];
            fillBox(p, QRectF(10 + 26 * i, 60 - a, 9, a), blue, 1.5);
            fillBox(p, QRectF(20 + 26 * i, 60 - b, 9, b), amber, 1.5);
        }
        break;
    }
    case ChartKind::area: {
        const std::vector<QPointF> top{{8, 54}, {30, 46}, {52, 40}, {74, 30}, {96, 14}};
        QPolygonF shape;
        for (const QPointF& pt : top)
            shape << pt;
        shape << QPointF(96, 60) << QPointF(8, 60);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(green, 0.25));
        p.drawPolygon(shape);
        polyline(p, top, green, 2.3);
        break;
    }
    case ChartKind::pie:
    case ChartKind::doughnut:
        wedge(p, -90, 108, blue);
        wedge(p, 108, 205.2, amber);
        wedge(p, 205.2, 270, green);
        if (kind == ChartKind::doughnut) {
            p.setPen(Qt::NoPen);
            p.setBrush(surface);
            // The hole is painted over in the surface colour, not cut out, so the caller must pass
            // the colour that lies behind the glyph. Its radius of 11 is half that of the wedges,
            // about the same centre.
            p.drawEllipse(QRectF(41, 23, 22, 22));
        }
        break;
    case ChartKind::scatter:
        for (const QPointF& pt : {QPointF(11, 47), QPointF(23, 41), QPointF(31, 43), QPointF(43, 31), QPointF(55, 35),
                                  QPointF(63, 23), QPointF(77, 19), QPointF(89, 11)}) {
            p.setPen(Qt::NoPen);
            p.setBrush(red);
            p.drawEllipse(QRectF(pt, QSizeF(6, 6)));
        }
        break;
    case ChartKind::radar: {
        polyline(p, {{52, 10}, {74, 26}, {66, 52}, {38, 52}, {30, 26}, {52, 10}}, slate, 1);
        QPolygonF shape;
        shape << QPointF(52, 18) << QPointF(68, 28) << QPointF(60, 46) << QPointF(42, 48) << QPointF(36, 30);
        p.setBrush(withAlpha(blue, 0.35));
        p.setPen(QPen(blue, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(shape);
        break;
    }
    }
    p.restore();
}

} // namespace davu
