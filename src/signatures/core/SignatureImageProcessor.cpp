/*
 * Turns pictures into bitmaps of one pixel format and cuts signature ink out of its paper. The
 * loading paths all end in asBitmap or a painted copy, so later code can address four bytes per
 * pixel directly. Cleaning runs in a fixed order: turn, crop, shrink, measure the paper
 * brightness, turn darkness and colourfulness into alpha, then trim. Each step works on the result
 * of the one before: the crop fractions refer to the turned image, and trimming reads the alpha
 * that the separation wrote. No state is kept between calls.
 */
#include "signatures/core/SignatureImageProcessor.h"

#include "model/ModelHelpers.h"
#include "platform/image/ImageDecode.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace davu {
namespace {

constexpr QImage::Format bitmapFormat = QImage::Format_RGBA8888_Premultiplied;

// The ratio is reset to 1 because QPainter and deviceIndependentSize() divide pixel sizes by it; a
// picture marked 2x would otherwise be placed at half its size.
QImage asBitmap(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage out = image.format() == bitmapFormat ? image : image.convertToFormat(bitmapFormat);
    out.setDevicePixelRatio(1.0);
    return out;
}

int roundHalfAway(double v)
{
    return int(std::lround(v));
}

} // namespace

QImage SignatureImageProcessor::load(const QString& path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("pdf"))
        return renderFirstPDFPage(path);
    return asBitmap(ImageDecode::readFile(path, {maxLoadPixels}));
}

QImage SignatureImageProcessor::renderFirstPDFPage(const QString& path)
{
    auto opened = PdfDocument::openFile(path);
    if (!opened || opened.value().isLocked())
        return {};
    const PdfPage page = opened.value().page(0);
    if (page.isNull())
        return {};
    QSizeF size = page.mediaBox().size();
    if (page.rotation() % 180 != 0)
        size.transpose();
    // Written as negated comparisons so that a NaN size is refused too; a plain <= 0 test would
    // let it through.
    if (!(size.width() > 0) || !(size.height() > 0))
        return {};
    // Unlike bitmap(), this has no upper limit of 1, so a small page is drawn larger: a long side
    // of 800 points gives a scale of 3.
    const double scale = maxLoadPixels / std::max(size.width(), size.height());
    PdfRenderOptions options;
    options.box = PdfBox::Media;
    options.transparent = false;
    auto rendered = page.render(QRectF(), scale, options);
    if (!rendered)
        return {};
    return asBitmap(rendered.value());
}

QImage SignatureImageProcessor::bitmap(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    // A 4800 x 1200 picture gets 0.5 and becomes 2400 x 600. For a 5000 x 1 strip the height would
    // round to 0, so each side is kept at 1 or more.
    const double scale = std::min(double(maxLoadPixels) / std::max(image.width(), image.height()), 1.0);
    const QSize size(std::max(1, roundHalfAway(image.width() * scale)),
                     std::max(1, roundHalfAway(image.height() * scale)));
    QImage out(size, bitmapFormat);
    if (out.isNull())
        return {};
    // A new QImage holds undefined bytes, and drawing blends over what is there, so the canvas
    // must be cleared first.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image);
    painter.end();
    return out;
}

QImage SignatureImageProcessor::rotate(const QImage& image, int quarterTurns)
{
    // The mask also handles negative turns: -1 becomes 3, which is one turn to the left, and 5
    // becomes 1.
    const int n = quarterTurns & 3;
    // This returns the source in its own format, which is why process() passes the result through
    // asBitmap again.
    if (n == 0 || image.isNull())
        return image;
    QImage turned = asBitmap(image).transformed(QTransform().rotate(90.0 * n));
    return asBitmap(turned);
}

// The channels stay fractional in 0 to 255, so process() can multiply them by the coverage and
// round only once.
std::array<double, 3> SignatureImageProcessor::rgb255(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const QColor c = rgb.isValid() ? rgb : color;
    return {c.redF() * 255.0, c.greenF() * 255.0, c.blueF() * 255.0};
}

// With 1000 pixels and a fraction of 0.9 the target is 900: if the bins below 230 hold 880 and bin
// 230 holds 50, the answer is 230. A target of 0 is met at once and gives bin 0.
int SignatureImageProcessor::percentile(const std::array<qint64, 256>& histogram, qint64 count, double fraction)
{
    const qint64 target = qint64(fraction * double(count));
    qint64 sum = 0;
    for (int bin = 0; bin < 256; ++bin) {
        sum += histogram[size_t(bin)];
        if (sum >= target)
            return bin;
    }
    return 255;
}

QImage SignatureImageProcessor::trimToInk(const QImage& source)
{
    const QImage bitmap = asBitmap(source);
    if (bitmap.isNull())
        return {};
    const int width = bitmap.width(), height = bitmap.height();
    // The limits start inside out, so the first ink pixel sets all four, and maxX stays -1 when
    // there is none.
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const uchar* row = bitmap.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (row[x * 4 + 3] >= 9) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return {};
    // The right and bottom edges are exclusive, hence + 3 for a margin of 2. Ink in columns 10 to
    // 20 gives x0 = 8 and x1 = 23, a width of 15.
    const int x0 = std::max(minX - 2, 0), y0 = std::max(minY - 2, 0);
    const int x1 = std::min(maxX + 3, width), y1 = std::min(maxY + 3, height);
    return bitmap.copy(QRect(x0, y0, x1 - x0, y1 - y0));
}

// An issue may come with an image: the crop when it is too small, or the working bitmap when the
// paper can't be separated. A null image without an issue means that there was no source or that
// the bitmap could not be allocated.
SignatureImageProcessor::Result SignatureImageProcessor::process(const QImage& source, const Options& options,
                                                                 bool trim)
{
    const QImage turned = asBitmap(rotate(source, options.quarterTurns));
    if (turned.isNull())
        return {};

    const QRectF unit = options.crop.intersected(Options::unitCrop());
    const int W = turned.width(), H = turned.height();
    QRect crop(roundHalfAway(unit.x() * W), roundHalfAway(unit.y() * H), roundHalfAway(unit.width() * W),
               roundHalfAway(unit.height() * H));
    // Position and width are rounded separately and can overshoot by a pixel: with W = 1001, x and
    // width of 0.5 both round to 501, one column too many.
    crop = crop.intersected(turned.rect());
    if (unit.isEmpty() || crop.width() < 2 || crop.height() < 2)
        return {QImage(), Issue::tooSmall};
    const QImage cropped = turned.copy(crop);
    if (cropped.isNull())
        return {QImage(), Issue::tooSmall};
    const int longSide = std::max(cropped.width(), cropped.height());
    // Measured before shrinking, so the limit applies to the real detail in the crop.
    if (longSide < minLongSide)
        return {cropped, Issue::tooSmall};

    const double scale = std::min(double(maxWorkPixels) / longSide, 1.0);
    const QSize workSize(std::max(1, roundHalfAway(cropped.width() * scale)),
                         std::max(1, roundHalfAway(cropped.height() * scale)));
    QImage work(workSize, bitmapFormat);
    if (work.isNull())
        return {};
    if (workSize == cropped.size()) {
        work = cropped.copy();
    } else {
        work.fill(Qt::transparent);
        QPainter painter(&work);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Source mode stores the resampled pixels with their alpha instead of blending them. The
        // painter ends with this block, before the pixels of work are read.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(workSize)), cropped);
    }
    const qint64 N = qint64(work.width()) * work.height();

    std::optional<std::array<double, 3>> ink;
    if (options.inkHex) {
        // A colour that can't be parsed leaves ink empty, and the original colours are kept.
        if (const auto colour = colorFromHex(*options.inkHex))
            ink = rgb255(*colour);
    }
    if (!options.removeBackground)
        return {work, std::nullopt};

    std::array<qint64, 256> histogram{};
    for (int y = 0; y < work.height(); ++y) {
        const uchar* p = work.constScanLine(y);
        for (int x = 0; x < work.width(); ++x, p += 4) {
            // Transparent pixels are black in premultiplied form and land in bin 0, so a picture
            // that is nine tenths transparent gets a paper level of 0 and is turned down below.
            const double L = std::min(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2], 255.0);
            ++histogram[size_t(int(L))];
        }
    }
    // The paper is taken as the brightness that 90% of the pixels don't exceed, which dark strokes
    // hardly shift. The limit of 140 also keeps bg from being zero in the division below.
    const int bg = percentile(histogram, N, 0.9);
    if (bg < 140)
        return {work, Issue::backgroundNotSeparated};

    // The strength moves the threshold from 0.06 at 0 to 0.30 at 1; the default 0.6 gives 0.204.
    const double t0 = options.strength <= 0 ? 0.06 : std::min(options.strength, 1.0) * 0.24 + 0.06;
    qint64 inkPixels = 0;
    for (int y = 0; y < work.height(); ++y) {
        uchar* p = work.scanLine(y);
        for (int x = 0; x < work.width(); ++x, p += 4) {
            const double R = p[0], G = p[1], B = p[2];
            const double L = std::min(0.299 * R + 0.587 * G + 0.114 * B, 255.0);
            // d is the darkness relative to the paper, and c lets coloured ink count even where it
            // is as bright as the paper. The larger one decides.
            const double d = L < bg ? (bg - L) / bg : 0.0;
            const double c = (std::max({R, G, B}) - std::min({R, G, B})) / 255.0 * 0.85;
            const double v = std::max(c, d);
            // Coverage rises smoothly over a band of 0.16 above the threshold, which keeps stroke
            // edges soft. For grey 150 on paper 200 at default strength, v = 0.25, a = 0.2875, s
            // is about 0.20 and alpha is 51.
            const double a = std::clamp((v - t0) / 0.16, 0.0, 1.0);
            const double s = a * a * (3 - 2 * a);
            const int alpha = roundHalfAway(s * 255.0);
            if (alpha >= 9)
                ++inkPixels;
            const double r = ink ? (*ink)[0] : R, g = ink ? (*ink)[1] : G, b = ink ? (*ink)[2] : B;
            // The colour is multiplied by the same s as the alpha, as the premultiplied format
            // requires; no channel may exceed its alpha.
            p[0] = uchar(std::clamp(roundHalfAway(r * s), 0, 255));
            p[1] = uchar(std::clamp(roundHalfAway(g * s), 0, 255));
            p[2] = uchar(std::clamp(roundHalfAway(b * s), 0, 255));
            p[3] = uchar(std::clamp(alpha, 0, 255));
        }
    }
    const double ratio = N > 0 ? double(inkPixels) / double(N) : 0.0;
    // On a 1200 x 500 bitmap this turns down fewer than 1200 or more than 390000 ink pixels:
    // nearly nothing was found, or the paper itself was taken for ink.
    if (ratio < 0.002 || ratio > 0.65)
        return {work, Issue::backgroundNotSeparated};
    if (!trim)
        return {work, std::nullopt};
    // Uses the same alpha limit of 9 as the ink count, so the check above has already ensured that
    // there is something to keep.
    QImage trimmed = trimToInk(work);
    if (trimmed.isNull())
        return {QImage(), Issue::backgroundNotSeparated};
    return {trimmed, std::nullopt};
}

} // namespace davu
