/*
 * Builds shape models from native annotations: boxes and callouts, lines and arrows, polygons and
 * polylines. The importers start from the dictionary's border, colours and bounds, then take
 * opacity, and for boxes and callouts also rotation and size, from the appearance stream or a
 * rendering probe. The ShapeAnnotation importers share baseShape for the common fields, replace
 * what their kind needs, and end with boundsOfEnds, which reads the final ends and line width and
 * so has to come last. Polygons fill their own model from the vertices. No state is kept between
 * calls.
 */
#include "interchange/NativePDFAnnotationConverter_Import.h"

#include <cmath>

#include "interchange/AppearanceProbes.h"
#include "model/ModelHelpers.h"
#include "platform/pdf/PdfObject.h"

namespace davu::NativePDFAnnotationConverter {
namespace {

// Start and end inset by half the line width inside the native bounds.
void insetBox(ShapeAnnotation& shape, const QRectF& b)
{
    const double half = shape.lineWidth / 2;
    shape.startPoint = QPointF(b.left() + half, b.top() + half);
    shape.endPoint = QPointF(b.right() - half, b.bottom() - half);
}

// Sets the unturned box of a turned shape. Turning about the centre leaves the centre where it is,
// while the native bounds enclose the turned drawing, so only their centre can be used and the
// size has to come from the caller.
void centredBox(ShapeAnnotation& shape, const QRectF& b, double w, double h)
{
    const QPointF c = b.center();
    shape.startPoint = QPointF(c.x() - w / 2, c.y() - h / 2);
    shape.endPoint = QPointF(c.x() + w / 2, c.y() + h / 2);
}

// Undoes insetBox: ends (1, 1) and (9, 9) with line width 2 give a box at (0, 0) of 10 by 10. The
// minimum and the absolute differences make it work whichever way the ends run.
QRectF boundsOfEnds(const ShapeAnnotation& shape)
{
    const double lw = shape.lineWidth;
    const double x = std::min(shape.startPoint.x(), shape.endPoint.x());
    const double y = std::min(shape.startPoint.y(), shape.endPoint.y());
    return QRectF(x - lw / 2, y - lw / 2, std::abs(shape.endPoint.x() - shape.startPoint.x()) + lw,
                  std::abs(shape.endPoint.y() - shape.startPoint.y()) + lw);
}

ShapeAnnotation baseShape(const PdfAnnotation& annotation, int pageIndex, const QString& defaultColor)
{
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(pageIndex, annotation.bounds());
    shape.lineWidth = lineWidthOrDefault(annotation);
    shape.borderStyle = borderStyleFromBorder(nativeBorder(annotation));
    shape.color = colorHex(annotation, defaultColor);
    if (const auto fill = annotation.interiorColor())
        shape.fillColor = hexString(*fill);
    shape.arrowEndStyle = ArrowEndStyle::singleEnd;
    shape.hatchPattern = HatchPattern::none;
    // Needs shape.lineWidth, set above. These ends are the upright default, which importers
    // replace when they find better ones.
    insetBox(shape, annotation.bounds());
    return shape;
}

// Shape types without a detector give nullopt for every paint, so importShape leaves them upright
// in their native bounds.
std::optional<PaintGeometry> detect(ShapeType type, const AppearanceRotationReader::PaintCapture& paint, double lw)
{
    switch (type) {
    case ShapeType::rectangle:
        return rotatedRectangleGeometry(paint);
    case ShapeType::circle:
        return rotatedEllipseGeometry(paint);
    case ShapeType::cloud:
        return rotatedCloudGeometry(paint, lw);
    default:
        return std::nullopt;
    }
}

// Other line endings count as plain ends, so a line that carries only those is imported as a line.
bool isArrow(const QString& style)
{
    return style == QLatin1String("OpenArrow") || style == QLatin1String("ClosedArrow");
}

} // namespace

// The shape stays the upright, inset box of its bounds unless a paint of the appearance proves it
// turned. Rotation has to be settled before the hatching is judged, and the hatching before the
// opacity, as each step uses the one before.
ShapeAnnotation importShape(const PdfAnnotation& annotation, int pageIndex, ShapeType type, const PdfPage& page)
{
    ShapeAnnotation shape = baseShape(annotation, pageIndex, QStringLiteral("#0000FF"));
    shape.shapeType = type;
    const QRectF b = annotation.bounds();
    const std::optional<AppearanceRotationReader::Result> appearance =
        page.isNull() ? std::nullopt : AppearanceRotationReader::read(annotation, page);
    if (appearance) {
        // Paints are tried from the last drawn to the first, and the first one that passes all the
        // tests decides.
        for (auto it = appearance->paints.rbegin(); it != appearance->paints.rend(); ++it) {
            const double lw = shape.lineWidth;
            // A box drawn with "re" is never read as turned (producers draw
            // their plain boxes so under a matrix that turns the whole
            // appearance): it stays the upright box of its bounds.
            const std::optional<PaintGeometry> g = detectOutlined(
                *it, [&](const AppearanceRotationReader::PaintCapture& p) { return detect(type, p, lw); });
            if (!g)
                continue;
            const TurnedBox box = appearanceRotation(it->ctm, *g);
            // Half a degree or less counts as upright and keeps the inset box; written as a
            // negation, the test also skips a NaN angle.
            if (!(std::abs(box.rotation) > 0.5))
                continue;
            // A small turned detail must not stand in for the outline: with bounds of 200 by 100,
            // the longer side of the box has to exceed 50.
            if (std::max(box.width, box.height) > std::max(b.width(), b.height()) / 4) {
                centredBox(shape, b, box.width, box.height);
                shape.rotation = box.rotation;
                break;
            }
        }
    }
    if (type == ShapeType::rectangle || type == ShapeType::circle) {
        // Hatching is judged on the stroked lines of the appearance, also of
        // one without resources (other programs' plain shapes): a drawing of
        // a small plain outline can look like dots to the rendering probe.
        std::optional<AppearanceRotationReader::Result> bare;
        if (!appearance && !page.isNull())
            bare = AppearanceRotationReader::read(annotation, page,
                                                  AppearanceRotationReader::MissingResources::readAsEmpty);
        const auto* lines = appearance ? &*appearance : bare ? &*bare : nullptr;
        // A result of none read from the lines is still a value, so the rendering probe below is
        // asked only when no lines could be read.
        std::optional<HatchPattern> hatch =
            lines ? std::optional<HatchPattern>(vectorHatchPattern(*lines, shape.rotation)) : std::nullopt;
        // Hatching lives only in appearance streams; without one the page
        // draws a plain shape, which the rendering probe could misjudge.
        if (!hatch && PdfObject::annotationDictionary(annotation).get(u"AP").get(u"N").isStream())
            hatch = renderedHatchPattern(annotation);
        if (hatch && *hatch != HatchPattern::none)
            shape.hatchPattern = *hatch;
    }
    // A hatched shape is not treated as filled, because its centre may fall between two hatch
    // lines and would then say nothing about the opacity.
    const bool filled = annotation.interiorColor().has_value() && shape.hatchPattern == HatchPattern::none;
    // Opacity comes from the first source that has one: the appearance's smallest alpha, the
    // rendering probe, then the alpha of the annotation's colour.
    std::optional<double> opacity = appearance ? appearance->minAlpha : std::nullopt;
    if (!opacity)
        opacity = filled ? renderedCenterAlpha(annotation) : renderedMaxAlpha(annotation);
    shape.opacity = opacity.value_or(colorAlpha(annotation));
    shape.bounds = boundsOfEnds(shape);
    return shape;
}

ShapeAnnotation importCallout(const PdfAnnotation& annotation, int pageIndex, const PdfPage& page)
{
    ShapeAnnotation shape = baseShape(annotation, pageIndex, QStringLiteral("#000000"));
    shape.shapeType = ShapeType::callout;
    const QRectF b = annotation.bounds();
    const std::optional<AppearanceRotationReader::Result> appearance =
        page.isNull() ? std::nullopt : AppearanceRotationReader::read(annotation, page);
    if (appearance) {
        for (auto it = appearance->paints.rbegin(); it != appearance->paints.rend(); ++it) {
            const auto& anchors = it->anchors;
            if (it->usedRe || anchors.size() < 3)
                continue;
            // The last three anchors are read as the callout's pointer: a and e are the ends of
            // its base, m the point between them. The base gives the angle theta and, at a fifth
            // of the box's width, the scale of everything else.
            const QPointF a = anchors[anchors.size() - 3], m = anchors[anchors.size() - 2], e = anchors.back();
            const double L = std::hypot(e.x() - a.x(), e.y() - a.y());
            if (!(L > 1))
                continue;
            const double theta = std::atan2(e.y() - a.y(), e.x() - a.x());
            const double k = matrixScale(it->ctm);
            const double w = 5 * L * k;
            const double along = ((m.x() - a.x()) * std::cos(theta) + (m.y() - a.y()) * std::sin(theta)) * k;
            // Height is four times the distance of m from the base. With k = 1 and a base of 20, w
            // is 100; m lying 10 off the base on the negative side gives h = 40. On the other side
            // h is negative and the test below refuses it.
            const double h = -4 * ((m.y() - a.y()) * std::cos(theta) - (m.x() - a.x()) * std::sin(theta)) * k;
            const double total = pageDegrees(it->ctm, theta);
            // The proportions have to fit before the angle is believed: m must sit within 2 of a
            // twentieth of the width along the base, which is 5 for a width of 100.
            if (w > 4 && h > 4 && std::abs(along - 0.05 * w) < 2 && std::abs(total) > 0.5) {
                centredBox(shape, b, w, h);
                shape.rotation = total;
                break;
            }
        }
    }
    const bool filled = annotation.interiorColor().has_value();
    std::optional<double> opacity = appearance ? appearance->minAlpha : std::nullopt;
    if (!opacity)
        opacity = filled ? renderedCenterAlpha(annotation) : renderedMaxAlpha(annotation);
    shape.opacity = opacity.value_or(colorAlpha(annotation));
    shape.bounds = boundsOfEnds(shape);
    return shape;
}

ShapeAnnotation importLine(const PdfAnnotation& annotation, int pageIndex)
{
    ShapeAnnotation shape = baseShape(annotation, pageIndex, QStringLiteral("#0000FF"));
    // baseShape may have taken over an interior colour, which a line does not keep.
    shape.fillColor.reset();
    // The annotation's line ends are relative to the top-left corner of its bounds, so the corner
    // is added to get page positions.
    const QPointF origin = annotation.bounds().topLeft();
    shape.startPoint = origin + annotation.startPoint();
    shape.endPoint = origin + annotation.endPoint();
    const PdfObject ends = PdfObject::annotationDictionary(annotation).get(u"LE");
    const bool startArrow = isArrow(ends.at(0).toName().value_or(QString()));
    const bool endArrow = isArrow(ends.at(1).toName().value_or(QString()));
    if (startArrow || endArrow) {
        shape.shapeType = ShapeType::arrow;
        shape.arrowEndStyle = startArrow && endArrow ? ArrowEndStyle::doubleEnd : ArrowEndStyle::singleEnd;
    } else {
        shape.shapeType = ShapeType::line;
        shape.arrowEndStyle = ArrowEndStyle::singleEnd;
    }
    // The probe samples along the line, so both ends must already be final.
    shape.opacity = renderedLineAlpha(annotation, shape.startPoint, shape.endPoint).value_or(colorAlpha(annotation));
    shape.bounds = boundsOfEnds(shape);
    return shape;
}

// With fewer than two vertices there is no path to build, so the annotation is tried as an image;
// if that fails too, the result is nullopt.
std::optional<AnyAnnotation> importPolygon(const PdfAnnotation& annotation, int pageIndex, bool closed,
                                           ImageStorageService* imageService)
{
    const std::vector<QPointF> vertices = readVertices(annotation);
    if (vertices.size() < 2) {
        if (auto image = importAsImage(annotation, pageIndex, imageService))
            return AnyAnnotation(*image);
        return std::nullopt;
    }
    PolyShapeAnnotation poly;
    static_cast<AnnotationBase&>(poly) = AnnotationBase::fresh(pageIndex, annotation.bounds());
    poly.vertices = vertices;
    poly.isClosed = closed;
    poly.color = colorHex(annotation, QStringLiteral("#000000"));
    poly.lineWidth = lineWidthOrDefault(annotation);
    poly.borderStyle = borderStyleFromBorder(nativeBorder(annotation));
    std::optional<double> opacity;
    // Only a closed path takes a fill. Its presence also picks the probe: the mode alpha for a
    // filled shape, the maximum alpha for a bare outline.
    if (closed) {
        if (const auto fill = annotation.interiorColor())
            poly.fillColor = hexString(*fill);
        opacity = poly.fillColor ? renderedModeAlpha(annotation) : renderedMaxAlpha(annotation);
    } else {
        opacity = renderedMaxAlpha(annotation);
    }
    poly.opacity = opacity.value_or(colorAlpha(annotation));
    // Replaces the native bounds given to fresh with ones computed from the vertices and line
    // width.
    poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, poly.lineWidth);
    return AnyAnnotation(poly);
}

} // namespace davu::NativePDFAnnotationConverter
