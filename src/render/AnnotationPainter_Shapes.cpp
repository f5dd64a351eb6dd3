/*
 * Draws shapes and polygons with their dashes, fills, hatching, cloud borders, callouts and arrow
 * heads. drawShape maps the two stored points to the canvas, sets pen and brush once, and hands
 * over to a helper by shape type; the cloud, callout and arrow helpers read that pen, and the
 * first two the brush, back from the painter, so they must be set before the call. Lengths given
 * in points are multiplied by the drawing scale. Fills and hatching go down before the outline,
 * which therefore stays whole on top.
 */
#include "render/AnnotationPainter.h"

#include "model/ModelHelpers.h"

#include <QPainter>
#include <cmath>

namespace davu {

namespace {

// Qt measures dash lengths in pen widths; ours are canvas points.
void setDash(QPen& pen, const QVector<qreal>& lengths)
{
    if (lengths.isEmpty()) {
        pen.setStyle(Qt::SolidLine);
        return;
    }
    // With a pen 2 wide, lengths of 8 and 4 become 4 and 2. A pen of no width counts as 1, which
    // avoids dividing by zero.
    const double unit = pen.widthF() > 0 ? pen.widthF() : 1;
    QVector<qreal> pattern;
    for (qreal l : lengths)
        pattern.append(std::max(l / unit, 1e-3));
    pen.setDashPattern(pattern);
    pen.setDashOffset(0);
}

} // namespace

// Each pattern alternates dash and gap and so has an even number of entries, as Qt requires. At
// scale 2 the dashed style gives 16 and 8.
QVector<qreal> AnnotationPainter::dashPattern(BorderStyle style) const
{
    QVector<qreal> d;
    switch (style) {
    case BorderStyle::solid:
        return d;
    case BorderStyle::dashed:
        d = {8, 4};
        break;
    case BorderStyle::dotted:
        d = {2, 3};
        break;
    case BorderStyle::dashDot:
        d = {8, 4, 2, 4};
        break;
    case BorderStyle::dashDotDot:
        d = {8, 4, 2, 4, 2, 4};
        break;
    }
    for (qreal& v : d)
        v *= m_scale;
    return d;
}

// Spaces the points evenly along the border, clockwise on the canvas from the top left corner. A
// rectangle of 30 by 10 with a count of 8 has a step of 10: four points run along the top from x =
// 0 to 30, and four come back along the bottom.
std::vector<QPointF> AnnotationPainter::perimeterPoints(int count, const QRectF& r)
{
    std::vector<QPointF> out;
    // Also keeps the step below from dividing by zero.
    if (count <= 0)
        return out;
    out.reserve(size_t(count));
    const double w = r.width(), h = r.height();
    const double step = 2 * (w + h) / count;
    for (int i = 0; i < count; ++i) {
        const double d = step * i;
        // The comparisons are strict, so a distance that lands exactly on a corner belongs to the
        // side that starts there and gives one point.
        if (d < w)
            out.emplace_back(r.left() + d, r.top());
        else if (d < w + h)
            out.emplace_back(r.right(), r.top() + (d - w));
        else if (d < 2 * w + h)
            out.emplace_back(r.right() - (d - w - h), r.bottom());
        else
            out.emplace_back(r.left(), r.bottom() - (d - 2 * w - h));
    }
    return out;
}

// Sizes the scallops from the shorter side and sets their feet on an inner rectangle. For a
// rectangle of 118 by 58 and a line width of 2, the outer one is 120 by 60, bump is 10, the inset
// 7 and the inner one 106 by 46. Its perimeter of 304 divided by 18 gives 16.9, so 16 arcs are
// made.
std::optional<QPainterPath> AnnotationPainter::cloudPath(const QRectF& rect, double lineWidth)
{
    const QRectF outer = rect.adjusted(-lineWidth / 2, -lineWidth / 2, lineWidth / 2, lineWidth / 2);
    const double bump = std::min(outer.width(), outer.height()) / 6;
    const double inset = lineWidth + bump / 2;
    const QRectF inner = outer.adjusted(inset, inset, -inset, -inset);
    if (inner.width() <= 1 || inner.height() <= 1)
        return std::nullopt;
    // The count follows the perimeter; a cap keeps a crafted, very long
    // rectangle from costing more than a normal one (its arcs just get wider).
    const double raw = 2 * (inner.width() + inner.height()) / (bump * 1.8);
    // Rounding down makes the arcs slightly wider, never narrower, than 1.8 bumps, unless the
    // minimum of 8 takes over.
    const int count = int(std::clamp(std::floor(raw), 8.0, double(maximumLoopSteps)));
    const std::vector<QPointF> points = perimeterPoints(count, inner);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (points.size() < 2)
        return path;
    path.moveTo(points[0]);
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF a = points[i];
        // The index wraps, so the last arc ends on the first point.
        const QPointF b = points[(i + 1) % points.size()];
        const QPointF d = b - a;
        // The lower limit keeps the division below defined when two points fall together.
        const double length = std::max(std::hypot(d.x(), d.y()), 0.001);
        // Outward: the points walk clockwise on the top-down canvas, so the
        // outer side of each chord is on its left. The arcs then reach just
        // to the outer rectangle that the inset was taken from.
        const QPointF n(d.y() / length, -d.x() / length);
        const QPointF c = (a + b) / 2 + n * (bump / 2);
        // The point c is the control point of a quadratic curve; moving each end two thirds of the
        // way towards it gives the same curve as the cubic that QPainterPath takes.
        path.cubicTo(a + (c - a) * 2.0 / 3.0, b + (c - b) * 2.0 / 3.0, b);
    }
    path.closeSubpath();
    return path;
}

void AnnotationPainter::drawCloudShape(QPainter& painter, bool fill, const QRectF& rect, double lineWidth) const
{
    const auto path = cloudPath(rect, lineWidth);
    // No path means the rectangle is too small for arcs; its plain border is stroked and the fill
    // flag has no effect.
    if (!path) {
        QPainterPath plain;
        plain.addRect(rect);
        painter.strokePath(plain, painter.pen());
        return;
    }
    if (path->isEmpty())
        return;
    // The fill comes first, as it would otherwise cover the inner half of the stroke.
    if (fill)
        painter.fillPath(*path, painter.brush());
    painter.strokePath(*path, painter.pen());
}

void AnnotationPainter::drawCalloutShape(QPainter& painter, bool fill, const QRectF& r) const
{
    const double W = r.width(), H = r.height();
    // The body takes the upper three quarters and the tail reaches down to the bottom edge. In a
    // box of 200 by 80 the body is 60 high, and the tail runs from x = 30 to its tip at (40, 80)
    // and back up to x = 70.
    const QRectF body(r.left(), r.top(), W, 0.75 * H);
    // The radius may not pass half the body's width or height; 0.375 H is half of 0.75 H.
    const double radius = std::max(0.0, std::min({6 * m_scale, W / 2, 0.375 * H}));
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(body, radius, radius);
    // The tail is left open: filling closes it by itself, while stroking draws only its two
    // slanted sides.
    path.moveTo(r.left() + 0.15 * W, body.bottom());
    path.lineTo(r.left() + 0.20 * W, r.bottom());
    path.lineTo(r.left() + 0.35 * W, body.bottom());
    if (fill)
        painter.fillPath(path, painter.brush());
    painter.strokePath(path, painter.pen());
}

void AnnotationPainter::hatch(QPainter& painter, const QPainterPath& clip, HatchPattern pattern,
                              const QColor& colour) const
{
    const double spacing = 7 * m_scale;
    const QRectF G = clip.boundingRect();
    // A tiny box would show no pattern, and a spacing near zero would need a huge number of lines.
    if (G.width() <= 0.5 || G.height() <= 0.5 || spacing <= 0.5)
        return;
    // Only the part of the box that can be seen is worked on; lines and dots
    // keep the phase of the whole box, so scrolling never shifts them.
    QRectF area = G;
    if (m_visible) {
        // The visible area is in canvas coordinates, but the painter may already be turned for
        // this annotation. Undoing its transform brings the area into the coordinates of the clip
        // path.
        const QRectF seen = painter.worldTransform().inverted().mapRect(*m_visible);
        area = G.intersected(seen);
        if (area.isEmpty())
            return;
    }
    painter.save();
    // Intersecting keeps a clip the caller has set; replacing it would let the hatching spill
    // outside that.
    painter.setClipPath(clip, Qt::IntersectClip);
    QPen pen(colour, 0.75 * m_scale, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(colour);
    const QPointF centre = G.center();
    // Half the diagonal reaches from the centre to the corners, so lines of this half length cross
    // the whole box at any angle.
    const double h = std::hypot(G.width(), G.height()) / 2;

    auto lines = [&](double degrees) {
        const double phi = degrees * M_PI / 180;
        const double c = std::cos(phi), s = std::sin(phi);
        // The band of t (across the lines) that meets the seen area.
        double tMin = INFINITY, tMax = -INFINITY;
        for (const QPointF& p : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
            // This is the signed distance of a corner from the line through the centre. Its lowest
            // and highest values tell which parallel lines can touch the area.
            const double t = -s * (p.x() - centre.x()) + c * (p.y() - centre.y());
            tMin = std::min(tMin, t), tMax = std::max(tMax, t);
        }
        tMin = std::max(tMin, -h), tMax = std::min(tMax, h);
        // Lines are counted from -h and not from the visible edge, which keeps them in place while
        // scrolling. With h = 50, a spacing of 7 and tMin = -20, 30 / 7 rounds up to 5 and the
        // first line lies at -15. The small 1e-9 keeps a line that falls exactly on tMin from
        // being skipped through rounding.
        double t = -h + std::ceil((tMin - -h) / spacing - 1e-9) * spacing;
        QPainterPath path;
        for (int steps = 0; t <= tMax && steps < maximumLoopSteps; t += spacing, ++steps) {
            path.moveTo(centre + QPointF(c * -h - s * t, s * -h + c * t));
            path.lineTo(centre + QPointF(c * h - s * t, s * h + c * t));
        }
        painter.save();
        painter.strokePath(path, pen);
        painter.restore();
    };

    switch (pattern) {
    case HatchPattern::none:
        break;
    case HatchPattern::horizontal:
        lines(0);
        break;
    case HatchPattern::vertical:
        lines(90);
        break;
    case HatchPattern::diagonal:
        lines(-45);
        break;
    case HatchPattern::crosshatch:
        lines(45);
        lines(-45);
        break;
    case HatchPattern::dots: {
        const double r = std::max(0.75 * m_scale, 0.14 * spacing);
        const double x0 = G.left() + spacing / 2, y0 = G.top() + spacing / 2;
        // Skips whole columns left of the visible area but keeps a dot that reaches into it. At
        // scale 1 with the box starting at 0, x0 is 3.5 and r is 0.98; for an area from x = 20,
        // 15.52 / 7 rounds up to 3 and the first column is at 24.5. The one at 17.5 ends at 18.48
        // and is not needed.
        const double firstX = x0 + std::max(0.0, std::ceil((area.left() - r - x0) / spacing)) * spacing;
        const double firstY = y0 + std::max(0.0, std::ceil((area.top() - r - y0) / spacing)) * spacing;
        // Reaching r further keeps dots whose centre lies just outside the visible area, though no
        // centre goes past the box.
        const double lastX = std::min(G.right(), area.right() + r);
        const double lastY = std::min(G.bottom(), area.bottom() + r);
        // One ellipse call per dot: much faster than one path of thousands.
        painter.setPen(Qt::NoPen);
        int count = 0;
        // Both loops test the same count, so the limit holds for all dots together and not for
        // each row.
        for (double y = firstY; y <= lastY && count < maximumLoopSteps; y += spacing)
            for (double x = firstX; x <= lastX && count < maximumLoopSteps; x += spacing, ++count)
                painter.drawEllipse(QPointF(x, y), r, r);
        break;
    }
    }
    painter.restore();
}

void AnnotationPainter::drawArrow(const ShapeAnnotation& shape, QPainter& painter, const QPointF& A,
                                  const QPointF& B, const QColor& colour) const
{
    const double w = shape.lineWidth * m_scale;
    // The head grows with the line but has a minimum size: at scale 1 a width of 2 gives max(8,
    // 12) = 12, a width of 5 gives 20.
    const double L = std::max(4 * w, 12 * m_scale);
    // Two equal points give an angle of 0, so an arrow of no length points right.
    const double theta = std::atan2(B.y() - A.y(), B.x() - A.x());
    const QPointF u(std::cos(theta), std::sin(theta));
    QPointF start = A, end = B;
    // The shaft stops one line width before the tip; its flat end would otherwise show beside the
    // point of the head.
    if (shape.arrowEndStyle != ArrowEndStyle::none)
        end = B - w * u;
    if (shape.arrowEndStyle == ArrowEndStyle::doubleEnd)
        start = A + w * u;
    QPainterPath shaft;
    shaft.moveTo(start);
    shaft.lineTo(end);
    painter.strokePath(shaft, painter.pen());
    // Both sides leave the tip at 30 degrees from the shaft and are L long, which makes the head
    // an equilateral triangle.
    auto head = [&](const QPointF& tip, double angle) {
        QPainterPath tri;
        tri.moveTo(tip);
        tri.lineTo(tip - L * QPointF(std::cos(angle - M_PI / 6), std::sin(angle - M_PI / 6)));
        tri.lineTo(tip - L * QPointF(std::cos(angle + M_PI / 6), std::sin(angle + M_PI / 6)));
        tri.closeSubpath();
        painter.fillPath(tri, colour);
    };
    if (shape.arrowEndStyle != ArrowEndStyle::none)
        head(B, theta);
    // The angle is turned by half a circle so that the second head points away from the shaft.
    if (shape.arrowEndStyle == ArrowEndStyle::doubleEnd)
        head(A, theta + M_PI);
}

void AnnotationPainter::drawShape(const ShapeAnnotation& shape, QPainter& painter) const
{
    const auto colour = colorFromHex(shape.color);
    if (!colour)
        return;
    // A and B keep their order, which gives lines and arrows their direction; the box shapes use
    // R, whose width and height are never negative whichever way the shape was dragged.
    const QPointF A = map(shape.startPoint), B = map(shape.endPoint);
    const QRectF R(std::min(A.x(), B.x()), std::min(A.y(), B.y()), std::abs(B.x() - A.x()), std::abs(B.y() - A.y()));
    painter.save();
    // Qt draws a pen of width 0 as a one pixel line, so a shape without a line width gets a
    // transparent pen to show no outline.
    QPen pen(shape.lineWidth > 0 ? *colour : QColor(Qt::transparent), std::max(shape.lineWidth, 0.0) * m_scale);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // This has to follow the pen's width, because the dash lengths are divided by it.
    setDash(pen, dashPattern(shape.borderStyle));
    painter.setPen(pen);
    // A fill colour that does not parse asks for a fill of nothing.
    const std::optional<QColor> fill = shape.fillColor ? colorFromHex(*shape.fillColor) : std::nullopt;
    painter.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    // Hatching takes the fill colour when there is a readable one and the line colour otherwise.
    const QColor hatchColour = fill.value_or(*colour);
    const bool wantsFill = shape.fillColor.has_value();

    switch (shape.shapeType) {
    case ShapeType::rectangle:
    case ShapeType::circle: {
        QPainterPath outline;
        outline.setFillRule(Qt::WindingFill);
        if (shape.shapeType == ShapeType::rectangle)
            outline.addRect(R);
        else
            outline.addEllipse(R);
        // A hatch pattern replaces the solid fill, so the page stays visible between its lines or
        // dots.
        if (shape.hatchPattern == HatchPattern::none) {
            if (wantsFill)
                painter.fillPath(outline, painter.brush());
        } else {
            hatch(painter, outline, shape.hatchPattern, hatchColour);
        }
        painter.strokePath(outline, pen);
        break;
    }
    case ShapeType::line: {
        QPainterPath segment;
        segment.moveTo(A);
        segment.lineTo(B);
        painter.strokePath(segment, pen);
        break;
    }
    case ShapeType::arrow:
        drawArrow(shape, painter, A, B, *colour);
        break;
    case ShapeType::cloud:
        drawCloudShape(painter, wantsFill, R, shape.lineWidth * m_scale);
        break;
    case ShapeType::callout:
        drawCalloutShape(painter, wantsFill, R);
        break;
    }
    painter.restore();
}

void AnnotationPainter::drawPolyShape(const PolyShapeAnnotation& poly, QPainter& painter) const
{
    if (poly.vertices.size() < 2)
        return;
    const auto colour = colorFromHex(poly.color);
    if (!colour)
        return;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(map(poly.vertices[0]));
    for (size_t i = 1; i < poly.vertices.size(); ++i)
        path.lineTo(map(poly.vertices[i]));
    // Closing the path gives the first corner a proper join; a line drawn back to it would leave
    // two separate end caps.
    if (poly.isClosed)
        path.closeSubpath();
    painter.save();
    QPen pen(*colour, poly.lineWidth * m_scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    setDash(pen, dashPattern(poly.borderStyle));
    // An open polyline is never filled, even when a fill colour is stored, and a fill colour that
    // does not parse leaves only the outline.
    if (poly.isClosed && poly.fillColor)
        if (const auto fill = colorFromHex(*poly.fillColor))
            painter.fillPath(path, *fill);
    painter.strokePath(path, pen);
    painter.restore();
}

} // namespace davu
