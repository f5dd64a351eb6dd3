/*
 * Draws a page and its annotations into one bitmap. pageImage sizes the bitmap from the page as
 * rotated, paints the rendered page over white, then passes each annotation to renderAnnotations
 * with the matrix from pageImageTransform. That matrix ends in points at scale s, and the
 * painter's own factor of 2 takes them to pixels, so both must stay in step with the 2 * s used
 * for the page render.
 */
#include "tools/export/PDFExportService.h"

#include "render/AnnotationPainter.h"
#include "render/BlendComposition.h"

#include <QPainter>

#include <cmath>

namespace davu::PDFExportService {

namespace {

int reducedRotation(int degrees)
{
    // The remainder keeps the sign of its operand, so -90 stays -90 here and becomes 270 below.
    int r = degrees % 360;
    return r < 0 ? r + 360 : r;
}

} // namespace

void renderAnnotations(const AnyAnnotation& annotation, QPainter& painter, const QTransform& pageToImage,
                       double scale, ImageStorageService* images, int pageRotation)
{
    const AnnotationPainter drawer(pageToImage, scale, pageRotation, images);
    drawer.drawAnnotation(annotation, painter);
}

QTransform pageImageTransform(const QRectF& box, double s, int rotation)
{
    const double x0 = box.left(), y0 = box.top(), w = box.width(), h = box.height();
    // Each row gives x' = m11·x + m21·y + dx and y' = m12·x + m22·y + dy.
    switch (rotation) {
    // At 90 the axes swap: x' = s·(y - y0) and y' = s·(x - x0), so the box corner (x0, y0) lands
    // on the image's top-left.
    case 90: return QTransform(0, s, s, 0, -s * y0, -s * x0);
    case 180: return QTransform(-s, 0, 0, s, s * w + s * x0, -s * y0);
    case 270: return QTransform(0, -s, -s, 0, s * h + s * y0, s * w + s * x0);
    default: return QTransform(s, 0, 0, -s, -s * x0, s * h + s * y0);
    }
}

QImage pageImage(const PdfPage& page, const std::vector<AnyAnnotation>& annotations, ImageStorageService* images,
                 double maximumDimension, PdfBox box, const BlendModes& blendModes)
{
    if (page.isNull())
        return {};
    const QRectF bounds = page.bounds(box);
    const int rotation = reducedRotation(page.rotation());
    const bool turned = rotation == 90 || rotation == 270;
    const double width = turned ? bounds.height() : bounds.width();
    const double height = turned ? bounds.width() : bounds.height();
    // Written as negated comparisons so that NaN is rejected along with zero and negative sizes.
    if (!(width > 0) || !(height > 0) || !(maximumDimension > 0))
        return {};
    // The smaller ratio makes both sides fit: 600 x 800 with a maximum of 400 gives s = 0.5, so
    // 300 x 400 points and 600 x 800 pixels.
    const double s = std::min(maximumDimension / width, maximumDimension / height);
    const double W = std::max(1.0, width * s), H = std::max(1.0, height * s);
    const QSize pixels(std::max(1, int(std::lround(2 * W))), std::max(1, int(std::lround(2 * H))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    PdfRenderOptions render;
    render.box = box;
    // A failed render is not an error here: the annotations are then drawn over plain white.
    if (auto drawn = page.render(QRectF(), 2 * s, render); drawn.ok()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), drawn.value());
    }
    if (!annotations.empty()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(2, 2);
        const QTransform toImage = pageImageTransform(bounds, s, rotation);
        for (const AnyAnnotation& annotation : annotations) {
            // Restoring after each annotation keeps its composition mode from carrying over to the
            // next one.
            p.save();
            p.setCompositionMode(compositionMode(blendModes.value(annotation.id(), BlendMode::normal)));
            renderAnnotations(annotation, p, toImage, s, images, rotation);
            p.restore();
        }
    }
    // Set only after painting: a painter opened on an image with ratio 2 scales by 2 itself, which
    // would double the p.scale(2, 2) above.
    image.setDevicePixelRatio(2);
    return image;
}

} // namespace davu::PDFExportService
