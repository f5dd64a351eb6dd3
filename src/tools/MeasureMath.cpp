/*
 * Tests and draws measurement annotations in page space. hitTest tries the edges first, then the
 * interior of an area, then the label badge, using the distance and polygon helpers here and label
 * data from the model. drawMeasurement lays down fill, outline, end marks or angle arc, and
 * finally the label, so later parts cover earlier ones. The drawing helpers build on the pen or
 * transform already set on the painter and restore its state before returning.
 */
#include "tools/MeasureMath.h"

#include "model/ModelHelpers.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace davu {

namespace {

double length(const QPointF& v) { return std::hypot(v.x(), v.y()); }
// Positive when b lies counter-clockwise from a with y up; the side test below depends on this
// sign.
double cross(const QPointF& a, const QPointF& b) { return a.x() * b.y() - a.y() * b.x(); }
double dot(const QPointF& a, const QPointF& b) { return a.x() * b.x() + a.y() * b.y(); }

} // namespace

// Compares pairs of edges that don't share a vertex, so the work grows with the square of the
// vertex count. Fewer than four vertices have no such pair.
bool polygonSelfIntersects(const std::vector<QPointF>& v)
{
    const size_t n = v.size();
    if (n < 4)
        return false;
    auto side = [](const QPointF& a, const QPointF& b, const QPointF& p) {
        const double c = cross(b - a, p - a);
        return c > 0 ? 1 : c < 0 ? -1 : 0;
    };
    // Two edges cross when the ends of each lie strictly on opposite sides of the other. A zero
    // means an end lies on the other's line, so collinear overlap isn't reported either.
    auto crosses = [&](const QPointF& a1, const QPointF& a2, const QPointF& b1, const QPointF& b2) {
        const int s1 = side(b1, b2, a1), s2 = side(b1, b2, a2);
        const int s3 = side(a1, a2, b1), s4 = side(a1, a2, b2);
        return s1 != 0 && s2 != 0 && s3 != 0 && s4 != 0 && s1 != s2 && s3 != s4;
    };
    for (size_t i = 0; i < n; ++i) {
        // Starting at i + 2 skips the neighbouring edge, which shares a vertex, and keeps i + 1 in
        // range without a modulo.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // the first and the closing edge share the first vertex
            if (crosses(v[i], v[i + 1], v[j], v[(j + 1) % n]))
                return true;
        }
    }
    return false;
}

namespace MeasureMath {

// The davu:: prefix selects the model's function; an unqualified call would also find this one.
double pointsPerUnit(MeasureUnit unit) { return davu::pointsPerUnit(unit); } // the model's table

// Values alternate dash and gap. An empty result tells drawMeasurement to leave the pen solid.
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

// Projects p onto the line and clamps to the segment. From (0, 0) to (10, 0), the point (13, 4)
// gives t = 1.3, clamped to 1, and so distance 5.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = dot(ab, ab);
    // A segment with coinciding ends is treated as a point, which avoids dividing by zero.
    if (len2 <= 0)
        return length(p - a);
    const double t = std::clamp(dot(p - a, ab) / len2, 0.0, 1.0);
    return length(p - (a + ab * t));
}

// Counts the edges that a ray from p towards larger x crosses; an odd count means inside.
bool pointInPolygon(const std::vector<QPointF>& v, const QPointF& p)
{
    if (v.size() < 3)
        return false;
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const QPointF& vi = v[i];
        const QPointF& vj = v[j];
        // Using the same strict comparison for both ends counts a shared vertex once where the
        // outline passes through it. It also skips horizontal edges, so the division below is
        // never by zero.
        if ((p.y() < vi.y()) != (p.y() < vj.y()) &&
            p.x() < vi.x() + (p.y() - vi.y()) * (vj.x() - vi.x()) / (vj.y() - vi.y()))
            inside = !inside;
    }
    return inside;
}

bool hitTest(const MeasureAnnotation& m, const QPointF& p, double tolerance)
{
    const auto& v = m.vertices;
    if (v.size() < 2)
        return false;
    for (size_t i = 0; i + 1 < v.size(); ++i)
        if (distanceToSegment(p, v[i], v[i + 1]) <= tolerance)
            return true;
    // The loop above covers the open chain, so the closing edge is tested separately.
    if (m.isClosed && v.size() > 2 && distanceToSegment(p, v.back(), v.front()) <= tolerance)
        return true;
    if (m.kind == MeasureKind::area && pointInPolygon(v, p))
        return true;
    // For other kinds, such as a distance or an open perimeter, clicking the label doesn't select
    // the measurement.
    const bool labelCounts = m.kind == MeasureKind::area || m.kind == MeasureKind::angle ||
                             (m.kind == MeasureKind::perimeter && m.isClosed);
    if (!labelCounts)
        return false;
    const auto rect = labelRect(m);
    if (!rect)
        return false;
    // The box takes its centre from the label's rectangle but its size from the text, and stays
    // upright. It grows by half the tolerance on each side.
    const QSizeF size = labelSize(valueText(m), m.labelFontSize);
    const QPointF c = rect->center();
    const double g = tolerance / 2;
    const QRectF badge(c.x() - size.width() / 2 - g, c.y() - size.height() / 2 - g, size.width() + 2 * g,
                       size.height() + 2 * g);
    return p.x() >= badge.left() && p.x() <= badge.right() && p.y() >= badge.top() && p.y() <= badge.bottom();
}

// Draws a tick across each end and an arrowhead with its tip on the end point.
void drawDistanceEnds(QPainter& painter, const QPointF& p, const QPointF& q, double lineWidth)
{
    const double len = length(q - p);
    // Almost coinciding ends give no usable direction, and dividing by len would fail at zero.
    if (len <= 0.01)
        return;
    const QPointF u = (q - p) / len;
    const QPointF n(-u.y(), u.x());
    const double t = tickHalfLength(lineWidth);
    // Barbs are 6 long up to line width 2 and three widths beyond, but at most a third of the line
    // so that the heads don't meet. Width 1 and length 12 give 4; width 4 and length 90 give 12.
    const double barb = std::min(len / 3, 4 * lineWidth <= 8 ? 6.0 : 3 * lineWidth);
    const double c = std::cos(0.42), s = std::sin(0.42);
    // Rotates a vector by 0.42 radians, about 24 degrees, in the direction of sign.
    auto turned = [&](const QPointF& v, double sign) {
        return QPointF(v.x() * c - sign * v.y() * s, sign * v.x() * s + v.y() * c);
    };
    QPainterPath path;
    path.moveTo(p + n * t);
    path.lineTo(p - n * t);
    path.moveTo(p);
    path.lineTo(p + turned(u, 1) * barb);
    path.moveTo(p);
    path.lineTo(p + turned(u, -1) * barb);
    path.moveTo(q + n * t);
    path.lineTo(q - n * t);
    path.moveTo(q);
    // The direction is reversed here so that the barbs at q run back towards p.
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
        path.arcTo(box, -arc.startAngle * 180 / M_PI, -arc.sweep * 180 / M_PI);
    } else {
        // A right angle gets a square corner mark instead of an arc. The sum of both unit vectors
        // gives its outer corner, which holds because they are perpendicular.
        const double r = 0.7 * arc.radius;
        const QPointF e1(std::cos(arc.startAngle), std::sin(arc.startAngle));
        const QPointF e2(std::cos(arc.startAngle + arc.sweep), std::sin(arc.startAngle + arc.sweep));
        path.moveTo(arc.apex + r * e1);
        path.lineTo(arc.apex + r * (e1 + e2));
        path.lineTo(arc.apex + r * e2);
    }
    QPen pen = painter.pen();
    // The arc stays solid even if the painter's pen is dashed, and slightly thinner than the
    // outline but at least 0.75 wide.
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(std::max(0.8 * lineWidth, 0.75));
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

// Works in coordinates centred on the label, so the box and text are placed symmetrically around
// 0.
void drawLabelBadge(const LabelLayout& layout, const QColor& colour, QPainter& painter, double fontSize)
{
    painter.save();
    painter.translate(layout.center);
    painter.rotate(layout.angle * 180 / M_PI);
    // Page space has y up, which would mirror the text; the flip must follow the move and rotation
    // so that it acts within the label itself.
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
    QPen pen(edge, std::max(0.05 * fontSize, 0.4));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter.strokePath(badge, pen);

    // One point is one device pixel whatever the device's resolution.
    QFont font = labelFont(fontSize);
    // Qt scales point sizes by the device's dpi, and this cancels it: size 12 at 96 dpi becomes 9
    // points, which is 12 pixels again. Without a device, 72 leaves the size unchanged.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    font.setPointSizeF(std::max(fontSize, 1.0) * 72.0 / (dpi > 0 ? dpi : 72));
    painter.setFont(font);
    QColor text = colour;
    // The text is made fully opaque even when the annotation colour is translucent.
    text.setAlphaF(1);
    painter.setPen(text);
    const QSizeF textSize = labelTextSize(layout.text, fontSize);
    const double tw = textSize.width(), th = textSize.height();
    painter.drawText(QRectF(-tw / 2, -th / 2, tw, th), Qt::AlignCenter | Qt::TextDontClip, layout.text);
    painter.restore();
}

// Nothing is drawn for fewer than two vertices or a colour that can't be parsed; an unreadable
// fill colour just drops the fill.
void drawMeasurement(const MeasureAnnotation& m, QPainter& painter, int rotation, bool showLabel)
{
    const auto& v = m.vertices;
    if (v.size() < 2)
        return;
    const auto stroke = colorFromHex(m.color);
    if (!stroke)
        return;
    painter.save();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(v[0]);
    for (size_t i = 1; i < v.size(); ++i)
        path.lineTo(v[i]);
    if (m.isClosed && v.size() > 2)
        path.closeSubpath();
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
        pen.setDashPattern(pattern);
        pen.setDashOffset(0);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // drawDistanceEnds copies the painter's pen, so the dashes must be removed first or they would
    // break up the ticks and barbs.
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    if (m.kind == MeasureKind::distance)
        drawDistanceEnds(painter, v[0], v[1], m.lineWidth);
    if (const auto arc = angleArc(m))
        drawAngleArc(*arc, painter, m.lineWidth);
    if (showLabel) {
        if (const auto layout = labelLayout(m, rotation))
            drawLabelBadge(*layout, *stroke, painter, m.labelFontSize);
    }
    painter.restore();
}

// The result matches convert elsewhere only if convert is affine. The long span keeps rounding
// small: if convert rounds to whole pixels, two errors of 0.5 change a factor by at most 0.001.
QTransform pageToViewTransform(const std::function<QPointF(const QPointF&)>& convert)
{
    const QPointF o = convert(QPointF(0, 0));
    const QPointF x = convert(QPointF(1000, 0));
    const QPointF y = convert(QPointF(0, 1000));
    return QTransform((x - o).x() / 1000, (x - o).y() / 1000, (y - o).x() / 1000, (y - o).y() / 1000, o.x(), o.y());
}

} // namespace MeasureMath
} // namespace davu
