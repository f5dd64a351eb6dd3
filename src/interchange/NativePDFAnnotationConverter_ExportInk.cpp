// Ink and signatures as native annotations.
#include "interchange/NativePDFAnnotationConverter.h"

#include "interchange/GlyphPathStampAnnotation.h"
#include "interchange/ImageStampAnnotation.h"
#include "interchange/InkStrokeAnnotation.h"
#include "interchange/NativeAnnotationFamily.h"
#include "interchange/PrivateKeys.h"
#include "model/ImageStorageService.h"

#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace davu::NativePDFAnnotationConverter {

namespace {

using Strokes = std::vector<std::vector<QPointF>>;
using Widths = std::optional<std::vector<std::vector<double>>>;

// Turns every point about `centre` in a copy. The number and order of strokes and points do not
// change, so per-point widths still belong to the same points.
Strokes turnedStrokes(const Strokes& strokes, const QPointF& centre, double degrees)
{
    Strokes out = strokes;
    for (auto& stroke : out)
        for (QPointF& p : stroke)
            p = turnedPoint(p, centre, degrees);
    return out;
}

// The largest per-point width when there is one, else the line width.
double widestWidth(const Widths& pointWidths, double lineWidth)
{
    // Stays empty when there are no widths at all, even if the outer list exists, and the line
    // width is then used. Otherwise the line width plays no part: widths 1 and 2 with a line width
    // of 3 give 2.
    std::optional<double> widest;
    if (pointWidths)
        for (const auto& stroke : *pointWidths)
            for (double w : stroke)
                widest = std::max(widest.value_or(w), w);
    return widest.value_or(lineWidth);
}

// The annotation of strokes already in page place: grown bounds, the
// stroke paths relative to the rectangle, and the per-point widths.
std::optional<PdfAnnotation> inkAnnotation(const Strokes& strokes, const QRectF& bounds, double lineWidth,
                                           const Widths& pointWidths, const QColor& color)
{
    const double w = widestWidth(pointWidths, lineWidth);
    // The margin on each side is twice the widest width but at least 6 points: a width of 2 gives
    // 6, a width of 5 gives 10.
    const double grow = std::max(6.0, 2 * w);
    const QRectF R = bounds.adjusted(-grow, -grow, grow, grow);
    InkStrokeAnnotation ink;
    ink.strokes = strokes;
    ink.strokeColor = color;
    ink.strokeWidth = lineWidth;
    ink.pointWidths = pointWidths;
    PdfAnnotation a = ink.annotation(R);
    if (a.isNull())
        return std::nullopt;
    a.setColor(color);
    a.setBorderWidth(lineWidth);
    QList<QList<QPointF>> paths;
    for (const auto& stroke : strokes) {
        if (stroke.empty())
            continue;
        // Ink paths are stored relative to the annotation's own rectangle, so its corner is taken
        // off each point: (110, 205) with a corner at (100, 200) becomes (10, 5).
        const QPointF origin = a.bounds().topLeft();
        QList<QPointF> path;
        for (const QPointF& p : stroke)
            path.append(p - origin);
        paths.append(path);
    }
    a.setInkPaths(paths);
    // The standard entries hold one width for the whole ink, so varying widths travel under our
    // private key.
    if (pointWidths)
        a.setValue(PrivateKeys::brushWidth, brushWidthsText(*pointWidths));
    return a;
}

} // namespace

// Widths {1.5, 2} and {3} give "1.50,2.00;3.00". asprintf writes a decimal point whatever the
// locale, so a comma can only separate widths. An empty stroke leaves an empty group, which keeps
// the groups in step with the strokes.
QString brushWidthsText(const std::vector<std::vector<double>>& pointWidths)
{
    QStringList groups;
    for (const auto& stroke : pointWidths) {
        QStringList widths;
        for (double w : stroke)
            widths.append(QString::asprintf("%.2f", w));
        groups.append(widths.join(u','));
    }
    return groups.join(u';');
}

std::optional<PdfAnnotation> exportInk(const InkAnnotation& model)
{
    InkAnnotation ink = model;
    // inkAnnotation takes no angle, so the rotation is worked into the points of a copy. The
    // strokes are turned about the centre of the old bounds, and only then are the bounds measured
    // again from the turned strokes.
    if (ink.rotation != 0) {
        ink.strokes = turnedStrokes(ink.strokes, ink.bounds.center(), ink.rotation);
        ink.bounds = InkAnnotation::strokeBounds(ink.strokes, ink.lineWidth);
        ink.rotation = 0;
    }
    const QColor color = withOpacity(mainColor(ink.color, NativeColors::red), ink.opacity);
    return inkAnnotation(ink.strokes, ink.bounds, ink.lineWidth, ink.pointWidths, color);
}

std::optional<PdfAnnotation> exportDrawnSignature(const SignatureAnnotation& model)
{
    SignatureAnnotation sig = model;
    // Taken before the turn, which does not affect widths; half of it pads the new bounds on each
    // side.
    const double w = widestWidth(sig.pointWidths, sig.lineWidth);
    if (sig.rotation != 0) {
        sig.strokes = turnedStrokes(sig.strokes, sig.bounds.center(), sig.rotation);
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (const auto& stroke : sig.strokes)
            for (const QPointF& p : stroke) {
                minX = std::min(minX, p.x());
                maxX = std::max(maxX, p.x());
                minY = std::min(minY, p.y());
                maxY = std::max(maxY, p.y());
            }
        // Still infinite when no stroke has a point, and the old bounds are then kept. Points from
        // (10, 20) to (50, 40) with a width of 4 give a rectangle at (8, 18) of 44 by 24.
        if (std::isfinite(minX))
            sig.bounds = QRectF(minX - w / 2, minY - w / 2, maxX - minX + w, maxY - minY + w);
        sig.rotation = 0;
    }
    const QColor color = withOpacity(mainColor(sig.color, NativeColors::black), sig.opacity);
    return inkAnnotation(sig.strokes, sig.bounds, sig.lineWidth, sig.pointWidths, color);
}

std::optional<QPainterPath> placedSignatureOutline(const SignatureAnnotation& sig)
{
    if (!sig.text)
        return std::nullopt;
    const std::optional<QPainterPath> outline = typedSignaturePath(*sig.text, sig.fontId);
    if (!outline)
        return std::nullopt;
    const QRectF box = outline->boundingRect();
    const double pw = box.width(), ph = box.height();
    const QRectF B = sig.bounds;
    // Every size must be above zero because the scale divides by the outline's; the negated form
    // turns away NaN too.
    if (!(pw > 0 && ph > 0 && B.width() > 0 && B.height() > 0))
        return std::nullopt;
    // Scaled to fit and centred in the bounds.
    const double s = std::min(B.width() / pw, B.height() / ph);
    // The scale is applied to the outline first and the shift after it, which centres an outline
    // whose box starts at (0, 0). A 200 by 50 outline in 100 by 100 bounds at the origin gets the
    // smaller scale, 0.5, becomes 100 by 25 and is shifted by (0, 37.5).
    QTransform place;
    place.translate(B.center().x() - pw * s / 2, B.center().y() - ph * s / 2);
    place.scale(s, s);
    return place.map(*outline);
}

std::optional<PdfAnnotation> exportSignature(const SignatureAnnotation& sig, ImageStorageService* imageService)
{
    // A signature without a kind is exported as a drawn one.
    const SignatureKind kind = sig.kind.value_or(SignatureKind::draw);
    if (kind == SignatureKind::draw)
        return exportDrawnSignature(sig);
    if (kind == SignatureKind::image) {
        // An image signature needs both its file name and the service that loads it; without
        // either nothing is exported.
        if (!sig.imageFileName || !imageService)
            return std::nullopt;
        const std::optional<QImage> image = imageService->loadImage(*sig.imageFileName);
        if (!image || image->isNull())
            return std::nullopt;
        ImageStampAnnotation stamp;
        stamp.image = *image;
        stamp.imageOpacity = sig.opacity;
        stamp.contentRect = sig.bounds;
        stamp.rotationDegrees = sig.rotation;
        // The stamp keeps the unturned bounds as its content rectangle and the angle separately,
        // while the annotation's rectangle is the larger box around the turned content. With the
        // plain bounds, turned corners would fall outside it.
        PdfAnnotation a = stamp.annotation(rotatedBoundingRect(sig.bounds, sig.rotation));
        return a.isNull() ? std::nullopt : std::optional<PdfAnnotation>(a);
    }
    // What remains is a typed signature, drawn as a filled outline, so no font is needed to show
    // it.
    const std::optional<QPainterPath> placed = placedSignatureOutline(sig);
    if (!placed)
        return std::nullopt;
    const QRectF B = sig.bounds;
    GlyphPathStampAnnotation stamp;
    stamp.glyphPath = *placed;
    // The colour and the opacity reach the stamp as one fill colour, black when the signature has
    // no readable colour.
    stamp.fillColor = withOpacity(mainColor(sig.color, NativeColors::black), sig.opacity);
    stamp.contentRect = B;
    stamp.rotationDegrees = sig.rotation;
    PdfAnnotation a = stamp.annotation(rotatedBoundingRect(B, sig.rotation));
    return a.isNull() ? std::nullopt : std::optional<PdfAnnotation>(a);
}

} // namespace davu::NativePDFAnnotationConverter
