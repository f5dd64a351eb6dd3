/*
 * Paints a measurement into a painter set to page space: fill, outline, end marks or angle arc,
 * and last the label. drawMeasurement sets up the pen and then runs the part helpers, which build
 * on the painter's current pen and so must come after it. Arc and label geometry arrive ready from
 * MeasureMath. The functions that paint save the painter and restore it, so a caller gets its own
 * state back.
 */
#include "model/MeasureDrawing.h"

#include "model/ModelHelpers.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace davu::MeasureMath {
namespace {
double length(const QPointF& v) { return std::hypot(v.x(), v.y()); }
} // namespace

// Lengths alternate between dash and gap, so each list has an even count: dashDot is 8 on, 4 off,
// 2 on, 4 off.
std::optional<std::vector<double>> dashPattern(BorderStyle style)
{
    switch (style) {
    case BorderStyle::dashed: return std::vector<double>{8, 4};
    case BorderStyle::dotted: return std::vector<double>{2, 3};
    case BorderStyle::dashDot: return std::vector<double>{8, 4, 2, 4};
    case BorderStyle::dashDotDot: return std::vector<double>{8, 4, 2, 4, 2, 4};
    case BorderStyle::solid: break;
    }
    return std::nullopt;
}

// Draws a cross tick and an arrowhead at both ends. lineWidth sets the size of the marks, while
// their stroke width comes from the painter's pen.
void drawDistanceEnds(QPainter& painter, const QPointF& p, const QPointF& q, double lineWidth)
{
    const double len = length(q - p);
    // Points this close give no usable direction, and dividing by the length would blow up.
    if (len <= 0.01)
        return;
    const QPointF u = (q - p) / len;
    // The unit vector along the line turned by 90 degrees, which sets the ticks square to it.
    const QPointF n(-u.y(), u.x());
    const double t = tickHalfLength(lineWidth);
    // Barbs are 6 points up to a line width of 2 and three widths above it, so width 3 gives 9. A
    // third of the length is the cap: a line of 12 points gets barbs of 4, and the two heads stay
    // apart.
    const double barb = std::min(len / 3, 4 * lineWidth <= 8 ? 6.0 : 3 * lineWidth);
    const double c = std::cos(0.42), s = std::sin(0.42);
    // Rotates a vector by 0.42 radians, about 24 degrees, to the side given by the sign.
    auto turned = [&](const QPointF& v, double sign) {
        return QPointF(v.x() * c - sign * v.y() * s, sign * v.x() * s + v.y() * c);
    };
    QPainterPath path;
    path.moveTo(p + n * t);
    path.lineTo(p - n * t);
    path.moveTo(p);
    // The barbs run from p towards q, so the tip of the head lies on the measured point itself.
    path.lineTo(p + turned(u, 1) * barb);
    path.moveTo(p);
    path.lineTo(p + turned(u, -1) * barb);
    path.moveTo(q + n * t);
    path.lineTo(q - n * t);
    path.moveTo(q);
    path.lineTo(q + turned(-u, 1) * barb);
    path.moveTo(q);
    path.lineTo(q + turned(-u, -1) * barb);
    QPen pen = painter.pen();
    pen.setCapStyle(Qt::RoundCap);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void drawAngleArc(const AngleArc& arc, QPainter& painter, double lineWidth)
{
    if (arc.radius <= 0.5)
        return;
    QPainterPath path;
    if (!arc.isRight) {
        const QRectF box(arc.apex.x() - arc.radius, arc.apex.y() - arc.radius, 2 * arc.radius, 2 * arc.radius);
        // Qt measures arc angles with y pointing down; page space points up.
        path.arcMoveTo(box, -arc.startAngle * 180 / M_PI);
        // The start angle must match the one given to arcMoveTo, or a line would join the two
        // points. A start of 30 degrees and a sweep of 60 become -30 and -60 here.
        path.arcTo(box, -arc.startAngle * 180 / M_PI, -arc.sweep * 180 / M_PI);
    } else {
        // A right angle gets a square corner instead of an arc. With radius 10 its sides are 7 and
        // its corner lies about 9.9 from the apex, close to where the arc would pass.
        const double r = 0.7 * arc.radius;
        const QPointF e1(std::cos(arc.startAngle), std::sin(arc.startAngle));
        const QPointF e2(std::cos(arc.startAngle + arc.sweep), std::sin(arc.startAngle + arc.sweep));
        path.moveTo(arc.apex + r * e1);
        path.lineTo(arc.apex + r * (e1 + e2));
        path.lineTo(arc.apex + r * e2);
    }
    QPen pen = painter.pen();
    pen.setStyle(Qt::SolidLine);
    // The arc is a little thinner than the outline but not below 0.75 points: width 1.5 gives 1.2.
    pen.setWidthF(std::max(0.8 * lineWidth, 0.75));
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void drawLabelBadge(const LabelLayout& layout, const QColor& colour, QPainter& painter, double fontSize)
{
    painter.save();
    painter.translate(layout.center);
    painter.rotate(layout.angle * 180 / M_PI);
    // Page space has y up, so text would appear mirrored without this flip. It follows the move
    // and the turn, so it acts about the centre of the label.
    painter.scale(1, -1);
    const double w = layout.size.width(), h = layout.size.height();
    QPainterPath badge;
    badge.setFillRule(Qt::WindingFill);
    badge.addRoundedRect(QRectF(-w / 2, -h / 2, w, h), 0.3 * h, 0.3 * h);
    QColor fill(Qt::white);
    fill.setAlphaF(0.9);
    painter.fillPath(badge, fill);
    QColor edge = colour;
    edge.setAlphaF(0.55);
    // The edge grows with the font: size 12 gives 0.6, and sizes under 8 stay at 0.4.
    QPen pen(edge, std::max(0.05 * fontSize, 0.4));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter.strokePath(badge, pen);

    // One point is one device pixel whatever the device's resolution.
    QFont font = labelFont(fontSize);
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    // Qt scales point sizes by dpi / 72, and this cancels it: size 12 at 96 dpi is set as 9 and
    // comes out 12 pixels high, matching the size labelTextSize measured.
    font.setPointSizeF(std::max(fontSize, 1.0) * 72.0 / (dpi > 0 ? dpi : 72));
    painter.setFont(font);
    QColor text = colour;
    text.setAlphaF(1);
    painter.setPen(text);
    const QSizeF textSize = labelTextSize(layout.text, fontSize);
    const double tw = textSize.width(), th = textSize.height();
    // The box is exactly the measured text size, so clipping is off to keep rounding from cutting
    // glyph edges.
    painter.drawText(QRectF(-tw / 2, -th / 2, tw, th), Qt::AlignCenter | Qt::TextDontClip, layout.text);
    painter.restore();
}

void drawMeasurement(const MeasureAnnotation& m, QPainter& painter, int rotation, bool showLabel)
{
    const auto& v = m.vertices;
    if (v.size() < 2)
        return;
    // A colour that cannot be read draws nothing. Both early returns come before save(), which
    // keeps it paired with restore().
    const auto stroke = colorFromHex(m.color);
    if (!stroke)
        return;
    painter.save();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(v[0]);
    for (size_t i = 1; i < v.size(); ++i)
        path.lineTo(v[i]);
    // Two points are left open, since closing them would only run back over the same line.
    if (m.isClosed && v.size() > 2)
        path.closeSubpath();
    // The fill goes down before the outline so the stroke stays whole on top. Its opacity is set
    // to a quarter, whatever the colour carries.
    if (m.kind == MeasureKind::area && v.size() > 2 && m.fillColor) {
        if (auto fill = colorFromHex(*m.fillColor)) {
            fill->setAlphaF(0.25);
            painter.fillPath(path, *fill);
        }
    }
    QPen pen(*stroke, m.lineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    if (const auto dashes = dashPattern(m.borderStyle)) {
        // Qt counts dash lengths in pen widths; ours are points.
        const double unit = m.lineWidth > 0 ? m.lineWidth : 1;
        QList<qreal> pattern;
        for (double d : *dashes)
            pattern.append(d / unit);
        // For a dashed line of width 2, the lengths 8 and 4 are passed as 4 and 2 pen widths.
        pen.setDashPattern(pattern);
        pen.setDashOffset(0);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // End marks and arc take over the painter's pen, so it goes back to solid first; otherwise the
    // short ticks and barbs would be broken up by the dash pattern.
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    if (m.kind == MeasureKind::distance)
        drawDistanceEnds(painter, v[0], v[1], m.lineWidth);
    if (const auto arc = angleArc(m))
        drawAngleArc(*arc, painter, m.lineWidth);
    // The label comes last so that its badge covers the lines beneath it.
    if (showLabel) {
        if (const auto layout = labelLayout(m, rotation))
            drawLabelBadge(*layout, *stroke, painter, m.labelFontSize);
    }
    painter.restore();
}

} // namespace davu::MeasureMath
