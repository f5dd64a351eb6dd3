/*
 * Draws a rectangle or ellipse with a hatched interior and turns it into a Square or Circle
 * annotation. The constructor resolves colours, opacity and the turned bounds from the model once,
 * and drawing works from those fields. The hatch is painted first under a clip to the shape; the
 * clip is then dropped and the outline stroked last, so that it covers the ends of the hatch
 * lines.
 */
#include "interchange/HatchedShapeAnnotation.h"

#include "model/ModelHelpers.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace davu {

namespace {

// Covers the box with parallel lines at an angle in radians. The frame is centred on the box and
// the lines reach half its diagonal each way, so the box is covered at any angle. A 30 by 40 box
// gives h = 25 and lines at -25, -18 and so on up to 24; the caller's clip trims what sticks out.
void strokeFamily(QPainter& painter, const QRectF& box, double angle, const QPen& pen)
{
    painter.save();
    painter.translate(box.center());
    painter.rotate(angle * 180.0 / M_PI);
    const double h = std::hypot(box.width(), box.height()) / 2;
    QPainterPath lines;
    for (double y = -h; y <= h; y += HatchedShapeAnnotation::spacing) {
        lines.moveTo(-h, y);
        lines.lineTo(h, y);
    }
    painter.strokePath(lines, pen);
    painter.restore();
}

} // namespace

HatchedShapeAnnotation::HatchedShapeAnnotation(const ShapeAnnotation& model)
    : isCircle(model.shapeType == ShapeType::circle), hatchPattern(model.hatchPattern), strokeWidth(model.lineWidth),
      dashPattern(davu::dashPattern(model.borderStyle)), contentBounds(model.bounds), rotationDegrees(model.rotation)
{
    const QColor main = mainColor(model.color, NativeColors::systemBlue);
    strokeColor = withOpacity(main, model.opacity);
    const std::optional<QColor> fill = model.fillColor ? colorFromHex(*model.fillColor) : std::nullopt;
    // Without a readable fill the hatch takes the main colour.
    hatchColor = withOpacity(fill.value_or(main), model.opacity);
    writesInteriorColor = fill.has_value();
    // The annotation needs the box around the turned shape, while drawing keeps the unturned box
    // and turns the painter instead.
    bounds = rotatedBoundingRect(contentBounds, rotationDegrees);
}

void HatchedShapeAnnotation::draw(QPainter& painter) const
{
    // A stroke straddles its path, so pulling the path in by half the width keeps the outline
    // inside the content box: width 4 turns 100 by 50 into 96 by 46.
    const double inset = strokeWidth / 2;
    const QRectF S = contentBounds.adjusted(inset, inset, -inset, -inset);
    if (S.width() <= 0.5 || S.height() <= 0.5)
        return;
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    if (isCircle)
        shape.addEllipse(S);
    else
        shape.addRect(S);
    painter.save();
    turnAbout(painter, contentBounds, rotationDegrees);
    const QRectF B = shape.boundingRect();
    if (hatchPattern != HatchPattern::none && B.width() > 0.5 && B.height() > 0.5) {
        // This inner save confines the clip to the hatch. If the clip stayed on, the outline would
        // lose the half of its width that lies outside the shape.
        painter.save();
        painter.setClipPath(shape, Qt::IntersectClip);
        QPen pen(hatchColor, hatchLineWidth);
        pen.setCapStyle(Qt::FlatCap);
        switch (hatchPattern) {
        case HatchPattern::horizontal: strokeFamily(painter, B, 0, pen); break;
        case HatchPattern::vertical: strokeFamily(painter, B, M_PI / 2, pen); break;
        case HatchPattern::diagonal: strokeFamily(painter, B, M_PI / 4, pen); break;
        case HatchPattern::crosshatch:
            strokeFamily(painter, B, M_PI / 4, pen);
            strokeFamily(painter, B, -M_PI / 4, pen);
            break;
        case HatchPattern::dots: {
            QPainterPath dots;
            const double r = dotDiameter / 2;
            // Dot centres start half a spacing in from the edges: a box 20 wide gets them at 3.5,
            // 10.5 and 17.5 from its left side.
            for (double y = B.top() + 3.5; y <= B.bottom(); y += spacing)
                for (double x = B.left() + 3.5; x <= B.right(); x += spacing)
                    dots.addEllipse(QRectF(x - r, y - r, dotDiameter, dotDiameter));
            painter.fillPath(dots, hatchColor);
            break;
        }
        case HatchPattern::none: break;
        }
        painter.restore();
    }
    QPen outline = strokePen(strokeColor, strokeWidth, dashPattern);
    outline.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(shape, outline);
    painter.restore();
}

PdfAnnotation HatchedShapeAnnotation::annotation() const
{
    const HatchedShapeAnnotation self = *this;
    PdfAnnotation a = createDrawnAnnotation(isCircle ? QStringLiteral("Circle") : QStringLiteral("Square"), bounds,
                                            [self](QPainter& p) { self.draw(p); });
    a.setColor(strokeColor);
    if (writesInteriorColor)
        a.setInteriorColor(hatchColor);
    applyBorder(a, strokeWidth, dashPattern);
    return a;
}

} // namespace davu
