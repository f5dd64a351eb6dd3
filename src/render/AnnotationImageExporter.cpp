/*
 * Turns one page's annotations into a cropped, transparent image. The longer render filters by
 * page, measures the union of the turned rectangles at scale 1, pads it for strokes, and only then
 * settles the scale, because the size limit depends on that extent. A second transform at the
 * final scale moves the crop's corner to the origin, and the caller's Drawer paints each
 * annotation through it. The shorter render takes the bounds and rotation from a PdfPage and
 * passes them on.
 */
#include "render/AnnotationImageExporter.h"

#include "model/PointGeometry.h"

#include "platform/pdf/PdfPage.h"
#include "render/InkGeometry.h"

#include <QPainter>
#include <cmath>

namespace davu {

std::optional<double> maxPointWidth(const std::vector<std::vector<double>>& widths)
{
    std::optional<double> best;
    for (const auto& list : widths)
        for (double w : list)
            if (!best || w > *best)
                best = w;
    return best;
}

namespace AnnotationImageExporter {

namespace {

// Gives the full stroke width in page points to allow for, which padding() halves. Ink counts its
// widest point when that exceeds the line width; kinds not named here give 0 and get the minimum
// padding.
double strokeWeight(const AnyAnnotation& a)
{
    if (const auto* ink = a.as<InkAnnotation>()) {
        double w = ink->lineWidth;
        if (ink->pointWidths)
            if (const auto widest = maxPointWidth(*ink->pointWidths))
                w = std::max(w, *widest);
        return std::max(w, 0.0);
    }
    if (const auto* sig = a.as<SignatureAnnotation>())
        return 3 * sig->lineWidth;
    if (const auto* shape = a.as<ShapeAnnotation>())
        return 3 * shape->lineWidth;
    if (const auto* poly = a.as<PolyShapeAnnotation>())
        return poly->lineWidth;
    return 0;
}

} // namespace

// The corners are mapped first and turned afterwards about the mapped centre, so the angle applies
// on the target, not in page space. With y down a positive angle turns clockwise: a 100 by 20
// rectangle at 90 degrees spans 20 by 100 around the same centre.
QRectF canvasRect(const AnyAnnotation& a, const QTransform& t)
{
    const QRectF b = a.bounds();
    std::vector<QPointF> corners{t.map(b.topLeft()), t.map(b.topRight()), t.map(b.bottomRight()),
                                 t.map(b.bottomLeft())};
    const QPointF centre = t.map(b.center());
    const double angle = a.rotation() * M_PI / 180;
    if (angle != 0) {
        for (QPointF& p : corners) {
            const double dx = p.x() - centre.x(), dy = p.y() - centre.y();
            p = QPointF(centre.x() + std::cos(angle) * dx - std::sin(angle) * dy,
                        centre.y() + std::sin(angle) * dx + std::cos(angle) * dy);
        }
    }
    return pointBox(corners, 0);
}

double padding(const std::vector<AnyAnnotation>& annotations)
{
    double p = 4;
    // Half of a stroke lies outside its outline. A shape with line width 6 weighs 18, which gives
    // 18 / 2 + 4 = 13 points.
    for (const AnyAnnotation& a : annotations)
        p = std::max(p, strokeWeight(a) / 2 + 4);
    return p;
}

std::optional<Rendered> render(const std::vector<AnyAnnotation>& annotations, const QRectF& pageBounds,
                               int pageRotation, qint64 pageIndex, double requestedScale, const Drawer& draw)
{
    std::vector<AnyAnnotation> kept;
    for (const AnyAnnotation& a : annotations)
        if (a.pageIndex() == pageIndex)
            kept.push_back(a);
    if (kept.empty())
        return std::nullopt;

    const double pad = padding(kept);
    // At scale 1 a pixel is a point, so the padding in points can be added directly to the
    // measured region.
    const QTransform measuring = pageToImageTransform(pageRotation, pageBounds, 1);
    std::optional<QRectF> united;
    for (const AnyAnnotation& a : kept) {
        const QRectF r = canvasRect(a, measuring);
        if (!united) {
            united = r;
        } else {
            // The union is taken by hand because QRectF::united ignores a null rectangle, and an
            // annotation of no size would lose its place in the crop.
            const double l = std::min(united->left(), r.left()), t = std::min(united->top(), r.top());
            const double rr = std::max(united->right(), r.right()), bb = std::max(united->bottom(), r.bottom());
            united = QRectF(l, t, rr - l, bb - t);
        }
    }
    const QRectF region = united->adjusted(-pad, -pad, pad, pad);
    if (!std::isfinite(region.width()) || !std::isfinite(region.height()) || !std::isfinite(region.left()) ||
        !std::isfinite(region.top()) || !(region.width() > 0) || !(region.height() > 0))
        return std::nullopt;

    const double longest = std::max(region.width(), region.height());
    // The scale is lowered when the longer side would pass the limit. A region of 2000 by 500
    // points at a requested 3 would need 6000 pixels, so s becomes 4096 / 2000 = 2.048 and the
    // image 4096 by 1024.
    const double s = std::min(requestedScale, maximumSide / longest);
    // Written as a negation so that a NaN scale is turned away together with zero and negative
    // ones.
    if (!std::isfinite(longest) || !(s > 0))
        return std::nullopt;

    const QRectF regionPx(region.left() * s, region.top() * s, region.width() * s, region.height() * s);
    // Rounding may give 0 for a very thin region, and an image needs at least one pixel each way.
    auto side = [](double v) { return int(std::clamp<long long>(std::llround(v), 1, maximumSide)); };
    const int W = side(region.width() * s);
    const int H = side(region.height() * s);

    // Qt applies the left factor first: page space goes to the whole page's pixels, then the
    // region's top-left moves to (0, 0).
    const QTransform drawing = pageToImageTransform(pageRotation, pageBounds, s) *
                               QTransform::fromTranslate(-regionPx.left(), -regionPx.top());

    QImage image(W, H, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is copied into the result.
        QPainter painter(&image);
        if (!painter.isActive())
            return std::nullopt;
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        if (draw) {
            for (const AnyAnnotation& a : kept) {
                // A Drawer may leave rotation and opacity set, which must not reach the next
                // annotation.
                painter.save();
                draw(a, painter, drawing, s);
                painter.restore();
            }
        }
    }
    return Rendered{image, regionPx, s};
}

std::optional<Rendered> render(const std::vector<AnyAnnotation>& annotations, const PdfPage& page, qint64 pageIndex,
                               PdfBox box, double scale, const Drawer& draw)
{
    if (page.isNull())
        return std::nullopt;
    return render(annotations, page.bounds(box), page.rotation(), pageIndex, scale, draw);
}

} // namespace AnnotationImageExporter
} // namespace davu
