/*
 * Converts model styles to PDF and pen styles and sets up the painter frames that annotation
 * drawings are made in. createDrawnAnnotation stores a drawer that switches to page space, y up,
 * and then runs the given drawing; inside it, turnAbout adds the rotation and flipWithin serves
 * content laid out top-down. ShapeStroke gathers the colour, dash and border steps for shapes
 * described by a rectangle. Rotation uses one sign convention throughout, so computed bounds and
 * turned drawings agree.
 */
#include "interchange/NativeAnnotationFamily.h"

#include "model/ModelHelpers.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace davu {

// Turns the four corners about the centre and takes their extremes. The angle is negated because a
// positive mathematical angle runs anticlockwise when y points up. A 100 by 20 rectangle turned by
// 90 degrees becomes 20 by 100 about the same centre.
QRectF rotatedBoundingRect(const QRectF& rect, double degrees)
{
    if (degrees == 0)
        return rect;
    const QPointF c = rect.center();
    const double a = -degrees * M_PI / 180.0;
    const double s = std::sin(a), k = std::cos(a);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QPointF& p : {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()}) {
        const double x = c.x() + k * (p.x() - c.x()) - s * (p.y() - c.y());
        const double y = c.y() + s * (p.x() - c.x()) + k * (p.y() - c.y());
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

// Uses the formula of rotatedBoundingRect, so a point moved here lands where turnAbout would draw
// it. About (0, 0), 90 degrees takes (1, 0) to (0, -1), which is downwards on the page.
QPointF turnedPoint(const QPointF& p, const QPointF& c, double degrees)
{
    if (degrees == 0)
        return p;
    const double a = -degrees * M_PI / 180.0;
    const double s = std::sin(a), k = std::cos(a);
    return {c.x() + k * (p.x() - c.x()) - s * (p.y() - c.y()), c.y() + s * (p.x() - c.x()) + k * (p.y() - c.y())};
}

QList<double> dashPattern(BorderStyle style)
{
    switch (style) {
    case BorderStyle::solid: return {};
    case BorderStyle::dashed: return {8, 4};
    case BorderStyle::dotted: return {2, 3};
    case BorderStyle::dashDot: return {8, 4, 2, 4};
    case BorderStyle::dashDotDot: return {8, 4, 2, 4, 2, 4};
    }
    return {};
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QColor mainColor(const QString& hex, const QColor& fallback)
{
    return colorFromHex(hex).value_or(fallback);
}

std::optional<QColor> optionalColor(const std::optional<QString>& hex, double opacity)
{
    if (!hex)
        return std::nullopt;
    const std::optional<QColor> color = colorFromHex(*hex);
    if (!color)
        return std::nullopt;
    return withOpacity(*color, opacity);
}

// Painter calls act on coordinates in reverse order: the centre moves to the origin, the turn
// happens, and the centre moves back. Nothing is saved here, so the turn lasts until the caller
// restores the painter.
void turnAbout(QPainter& painter, const QRectF& content, double degrees)
{
    if (degrees == 0)
        return;
    const QPointF c = content.center();
    painter.translate(c);
    // Page space is y up, so a negative angle here turns clockwise on the page.
    painter.rotate(-degrees);
    painter.translate(-c);
}

QPen strokePen(const QColor& color, double width, const QList<double>& dash)
{
    QPen pen(color);
    pen.setWidthF(width);
    // A PDF context's own defaults; callers that want round ends ask for them.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Dash lengths 8 and 4 at width 2 become 4 and 2 pen widths, which again draw as 8 and 4
    // points. A width of 0 cannot be divided by, so that pen stays solid.
    if (!dash.isEmpty() && width > 0) {
        QList<qreal> pattern;
        for (double d : dash)
            pattern.append(d / width);
        pen.setDashPattern(pattern);
    }
    return pen;
}

void applyBorder(PdfAnnotation& annotation, double width, const QList<double>& dash)
{
    annotation.setBorderWidth(width);
    if (!dash.isEmpty())
        annotation.setDashPattern(dash);
}

PdfAnnotation createDrawnAnnotation(const QString& subtype, const QRectF& bounds, PageSpaceDrawing draw)
{
    PdfAnnotation annotation = PdfAnnotation::create(subtype, bounds);
    if (annotation.isNull())
        return annotation;
    // The painter starts at the top-left corner of the bounds, y down.
    const QRectF b = annotation.bounds();
    annotation.setAppearanceDrawer([draw = std::move(draw), b](QPainter& painter, const QSizeF&) {
        painter.save();
        // Maps a page point (x, y) to (x - left, bottom - y). QRectF's bottom is the larger y,
        // which is the upper edge on the page: with y from 100 to 150, 150 lands on 0 and 100 on
        // 50. Passing true combines this with the painter's current transform instead of replacing
        // it.
        painter.setTransform(QTransform(1, 0, 0, -1, -b.left(), b.bottom()), true);
        draw(painter);
        painter.restore();
    });
    return annotation;
}

// A missing or unreadable fill leaves fillColor empty, and applyEntries then writes no interior
// colour; an unreadable main colour becomes the fallback.
ShapeStroke ShapeStroke::from(const ShapeAnnotation& model, const QColor& fallback)
{
    ShapeStroke s;
    s.strokeColor = withOpacity(mainColor(model.color, fallback), model.opacity);
    s.fillColor = optionalColor(model.fillColor, model.opacity);
    s.strokeWidth = model.lineWidth;
    s.dashPattern = davu::dashPattern(model.borderStyle);
    s.contentBounds = model.bounds;
    s.rotationDegrees = model.rotation;
    return s;
}

void ShapeStroke::applyEntries(PdfAnnotation& annotation) const
{
    annotation.setColor(strokeColor);
    if (fillColor)
        annotation.setInteriorColor(*fillColor);
    applyBorder(annotation, strokeWidth, dashPattern);
}

// Mirrors y about the middle of the rectangle, as y becomes top + bottom - y: for a rectangle from
// 10 to 30 those two edges swap, so it still covers the same area. The flip lasts until the caller
// restores the painter.
void flipWithin(QPainter& painter, const QRectF& rect)
{
    painter.translate(0, rect.top() + rect.bottom());
    painter.scale(1, -1);
}

} // namespace davu
