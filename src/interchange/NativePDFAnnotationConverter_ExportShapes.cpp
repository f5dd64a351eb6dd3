// Shapes, polygons and redaction marks as native annotations.
#include "interchange/NativePDFAnnotationConverter.h"

#include "interchange/CalloutVectorAnnotation.h"
#include "interchange/CloudVectorAnnotation.h"
#include "interchange/EllipseVectorAnnotation.h"
#include "interchange/HatchedShapeAnnotation.h"
#include "interchange/NativeAnnotationFamily.h"
#include "interchange/PolyVectorAnnotation.h"
#include "render/AnnotationPainter.h"

#include <QPainter>

#include <cmath>

namespace davu::NativePDFAnnotationConverter {

namespace {

// Gives a rectangle with non-negative size whichever way the points were dragged: (50, 20) and
// (10, 60) give x 10, y 20, width 40, height 40.
QRectF spanned(const QPointF& a, const QPointF& b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
}

} // namespace

// Takes the corners from the start and end points but turns them about the centre of the bounds.
// The angle ends up in the vertices and is not copied to the result, which would otherwise be
// turned a second time.
PolyShapeAnnotation rotatedRectangleToPolygon(const ShapeAnnotation& shape)
{
    const QRectF r = spanned(shape.startPoint, shape.endPoint);
    const QPointF c = shape.bounds.center();
    PolyShapeAnnotation poly;
    static_cast<AnnotationBase&>(poly) = AnnotationBase::fresh(shape.pageIndex);
    poly.color = shape.color;
    poly.opacity = shape.opacity;
    poly.lineWidth = shape.lineWidth;
    poly.fillColor = shape.fillColor;
    poly.borderStyle = shape.borderStyle;
    poly.isClosed = true;
    // The corners are listed in order around the outline. The closed polygon joins neighbours in
    // this list, so swapping two of them would make its edges cross.
    for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()})
        poly.vertices.push_back(turnedPoint(corner, c, shape.rotation));
    poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, poly.lineWidth);
    return poly;
}

// Works on a copy. Rotation is first folded into the geometry where the shape allows it, then the
// shape goes to the class that can draw it; a cloud, a callout or a hatched shape that is not a
// near-round circle keeps its angle for that class to handle.
std::optional<PdfAnnotation> exportShape(const ShapeAnnotation& model)
{
    ShapeAnnotation shape = model;
    if (shape.rotation != 0) {
        if (shape.isLineLike()) {
            const QPointF c = shape.bounds.center();
            shape.startPoint = turnedPoint(shape.startPoint, c, shape.rotation);
            shape.endPoint = turnedPoint(shape.endPoint, c, shape.rotation);
            // Half the stroke lies on each side of the line, so the box is widened by that much.
            // Ends turned to (50, -50) and (50, 50) with width 4 give x from 48 to 52 and y from
            // -52 to 52, where the bare points would give a box of no width.
            const double half = shape.lineWidth / 2;
            shape.bounds = spanned(shape.startPoint, shape.endPoint).adjusted(-half, -half, half, half);
            shape.rotation = 0;
        } else if (shape.shapeType == ShapeType::rectangle && shape.hatchPattern == HatchPattern::none) {
            return PolyVectorAnnotation(rotatedRectangleToPolygon(shape)).annotation();
        } else if (shape.shapeType == ShapeType::circle
                   && std::abs(shape.bounds.width() - shape.bounds.height()) < 0.5) {
            // A circle looks the same at any angle, so a near-round one drops its rotation. A box
            // of 40 by 40.3 does so; one of 40 by 41 keeps it and, when not hatched, is exported
            // as an ellipse below.
            shape.rotation = 0;
        }
    }
    switch (shape.shapeType) {
    case ShapeType::cloud: return CloudVectorAnnotation(shape).annotation();
    case ShapeType::callout: return CalloutVectorAnnotation(shape).annotation();
    case ShapeType::rectangle:
    case ShapeType::circle:
        // Hatching is tested before rotation, so a turned, hatched ellipse goes to the hatched
        // class and not to the ellipse one, which is chosen for unhatched shapes.
        if (shape.hatchPattern != HatchPattern::none)
            return HatchedShapeAnnotation(shape).annotation();
        if (shape.shapeType == ShapeType::circle && shape.rotation != 0)
            return EllipseVectorAnnotation(shape).annotation();
        return exportPlainShape(shape);
    case ShapeType::line:
    case ShapeType::arrow: return exportPlainShape(shape);
    }
    return std::nullopt;
}

// Writes the standard entries without applying the rotation to them. By the time exportShape calls
// this, the angle has been folded into the points, dropped for a round shape, or was 0 from the
// start.
std::optional<PdfAnnotation> exportPlainShape(const ShapeAnnotation& shape)
{
    const bool isArrow = shape.shapeType == ShapeType::arrow;
    QString subtype = QStringLiteral("Line");
    if (shape.shapeType == ShapeType::rectangle)
        subtype = QStringLiteral("Square");
    else if (shape.shapeType == ShapeType::circle)
        subtype = QStringLiteral("Circle");
    QRectF R = shape.bounds;
    if (isArrow) {
        // Room around the bounds for the arrow heads, growing with the stroke but at least 18:
        // width 2 gives 18, width 5 gives 30.
        const double grow = std::max(18.0, 6 * shape.lineWidth);
        R.adjust(-grow, -grow, grow, grow);
    }
    const QColor main = mainColor(shape.color, NativeColors::systemBlue);
    // An arrow carries the canvas's own drawing, drawn opaque and laid on the
    // page at the opacity: other readers would otherwise draw heads of their
    // own, twice as large. Plain lines, squares and circles stay plain: what
    // other readers make of their entries is what the canvas shows.
    PdfAnnotation a;
    if (isArrow) {
        // The opacity is applied once, by setAppearanceOpacity below. Were the drawing itself also
        // at 0.5, the arrow would show at 0.25. The lambda holds its own copy of the shape, so it
        // does not depend on the caller's object.
        ShapeAnnotation opaque = shape;
        opaque.color = main.name().toUpper();
        opaque.opacity = 1;
        a = createDrawnAnnotation(subtype, R, [opaque](QPainter& painter) {
            AnnotationPainter(QTransform(), 1, 0).drawShape(opaque, painter);
        });
        a.setAppearanceOpacity(shape.opacity);
    } else {
        a = PdfAnnotation::create(subtype, R);
    }
    if (a.isNull())
        return std::nullopt;
    // A line width of 0 gives a fully transparent stroke colour, so a shape with only a fill does
    // not gain an outline.
    a.setColor(withOpacity(main, shape.lineWidth > 0 ? shape.opacity : 0));
    applyBorder(a, shape.lineWidth, dashPattern(shape.borderStyle));
    if (const std::optional<QColor> fill = optionalColor(shape.fillColor, shape.opacity))
        a.setInteriorColor(*fill);
    // The colours' alpha, in the standard entry other readers draw with.
    if (shape.opacity < 1)
        a.setValue(QStringLiteral("/CA"), shape.opacity);
    if (shape.isLineLike()) {
        // Line points are stored relative to the annotation's own corner, which for an arrow is
        // the enlarged box. With that corner at (10, 20), a start point of (15, 30) is written as
        // (5, 10).
        const QPointF origin = a.bounds().topLeft();
        a.setLinePoints(shape.startPoint - origin, shape.endPoint - origin);
        if (isArrow) {
            const QString arrow = QStringLiteral("/ClosedArrow");
            const QString none = QStringLiteral("/None");
            // /LE lists the start of the line first and its end second, so a single head goes in
            // second place. With other arrow styles the entry is not written.
            if (shape.arrowEndStyle == ArrowEndStyle::singleEnd)
                a.setValue(QStringLiteral("/LE"), QVariantList{none, arrow});
            else if (shape.arrowEndStyle == ArrowEndStyle::doubleEnd)
                a.setValue(QStringLiteral("/LE"), QVariantList{arrow, arrow});
            // The heads are filled with the stroke colour.
            a.setInteriorColor(withOpacity(main, shape.opacity));
        }
    }
    return a;
}

std::optional<PdfAnnotation> exportPolyShape(const PolyShapeAnnotation& model)
{
    if (model.vertices.size() < 2)
        return std::nullopt;
    PolyShapeAnnotation poly = model;
    if (poly.rotation != 0) {
        // The pivot is read before the vertices and bounds change. The bounds are then recomputed,
        // as the old box no longer surrounds the turned points, and the rotation is cleared so
        // that it is not applied again.
        const QPointF c = poly.bounds.center();
        for (QPointF& v : poly.vertices)
            v = turnedPoint(v, c, poly.rotation);
        poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, poly.lineWidth);
        poly.rotation = 0;
    }
    return PolyVectorAnnotation(poly).annotation();
}

std::optional<PdfAnnotation> exportRedaction(const RedactAnnotation& redaction)
{
    PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Square"), redaction.bounds);
    if (a.isNull())
        return std::nullopt;
    // Fully opaque whatever the model's opacity: a mark meant to hide.
    const QColor color = mainColor(redaction.color, NativeColors::black);
    // Stroke and fill share one colour, so the border does not stand out as a rim around the mark.
    a.setColor(color);
    a.setInteriorColor(color);
    a.setBorderWidth(1);
    return a;
}

} // namespace davu::NativePDFAnnotationConverter
