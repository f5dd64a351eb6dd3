/*
 * Estimates the colour behind lines of text from the pixels around them. One overload renders the
 * page and passes the image, with a matching page-to-pixel transform, to the other. That one
 * samples a thin band around each line, drops pixels close to the text colour and takes the median
 * of the rest. Each check that fails on the way ends in white.
 */
#include "pageedit/InlineEditBackground.h"

#include "platform/pdf/PdfPage.h"

#include <algorithm>
#include <cmath>

namespace davu {

QColor sampleBackgroundColor(const QList<QRectF>& lineRects, const PdfPage& page,
                             const std::optional<QColor>& textColor)
{
    if (lineRects.isEmpty() || page.isNull())
        return Qt::white;
    const QSizeF shown = page.displaySize(PdfBox::Media);
    const double longer = std::max(shown.width(), shown.height());
    // A longer side of 792 gives about 2.02 and is capped at 2; a side of 3200 gives 0.5. The test
    // for more than 1 keeps a zero or tiny size out of the division.
    const double scale = longer > 1 ? std::min(1600.0 / longer, 2.0) : 2.0;
    if (std::ceil(scale * shown.width()) < 3 || std::ceil(scale * shown.height()) < 3)
        return Qt::white;
    PdfRenderOptions options;
    options.box = PdfBox::Media;
    options.annotations = false;
    options.rgb32 = true;
    options.timeLimitMs = 2000;
    const auto rendered = page.render(QRectF(), scale, options);
    if (!rendered.ok() || rendered.value().isNull())
        return Qt::white;
    // Qt applies the left transform first: page space goes to the unscaled view, then to pixels at
    // the rendered scale.
    const QTransform toPixel = page.viewTransform(PdfBox::Media) * QTransform::fromScale(scale, scale);
    return sampleBackgroundColor(lineRects, rendered.value(), toPixel, textColor);
}

QColor sampleBackgroundColor(const QList<QRectF>& lineRects, const QImage& rendered, const QTransform& pageToPixel,
                             const std::optional<QColor>& textColor)
{
    if (lineRects.isEmpty() || rendered.width() < 3 || rendered.height() < 3)
        return Qt::white;
    const QImage image = rendered.format() == QImage::Format_RGB32 ? rendered
                                                                   : rendered.convertToFormat(QImage::Format_RGB32);
    struct Sample {
        int r, g, b;
    };
    std::vector<Sample> samples;
    for (const QRectF& line : lineRects) {
        // With steps of 0.75, a margin of 3 gives four sample rows above the line's top edge.
        const QRectF band = line.adjusted(-3, -3, 3, 3);
        for (int j = 0;; ++j) {
            const double y = band.top() + j * 0.75;
            if (!(y < band.bottom()))
                break;
            for (int i = 0;; ++i) {
                const double x = band.left() + i * 0.75;
                if (!(x < band.right()))
                    break;
                // Only this line's own rectangle is skipped. A band that reaches into a
                // neighbouring line can still pick up its glyphs, which the colour filter below
                // has to remove.
                if (line.contains(QPointF(x, y)))
                    continue;
                const QPointF p = pageToPixel.map(QPointF(x, y));
                const double px = std::trunc(p.x());
                const double py = std::trunc(p.y());
                if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
                    continue;
                const QRgb rgb = reinterpret_cast<const QRgb*>(image.constScanLine(int(py)))[int(px)];
                samples.push_back({qRed(rgb), qGreen(rgb), qBlue(rgb)});
            }
        }
    }
    if (samples.size() < 24)
        return Qt::white;
    QColor text = textColor.value_or(QColor(Qt::black)).toRgb();
    if (!text.isValid())
        text = Qt::black;
    const int tr = int(text.redF() * 255), tg = int(text.greenF() * 255), tb = int(text.blueF() * 255);
    std::vector<Sample> background;
    for (const Sample& s : samples) {
        const int dr = s.r - tr, dg = s.g - tg, db = s.b - tb;
        // 6400 is 80 squared, which saves the square root. Against black text a grey of 46 gives
        // 6348 and is dropped, while 47 gives 6627 and is kept.
        if (dr * dr + dg * dg + db * db > 6400)
            background.push_back(s);
    }
    // The two rules meet at 48 samples, where a quarter is 12. With 40 samples 12 must remain,
    // with 400 it is 100.
    const size_t needed = samples.size() < 48 ? 12 : samples.size() / 4;
    if (background.size() < needed)
        return Qt::white;
    double sum = 0, sumSquares = 0;
    for (const Sample& s : background) {
        const double luma = (299 * s.r + 587 * s.g + 114 * s.b) / 1000;
        sum += luma;
        sumSquares += luma * luma;
    }
    const double n = double(background.size());
    const double mean = sum / n;
    // The standard deviation of the brightness: an even mix of 100 and 200 gives 50 and is
    // refused, 100 and 160 gives 30 and passes. The max keeps a tiny negative rounding error out
    // of the square root.
    if (std::sqrt(std::max(0.0, sumSquares / n - mean * mean)) > 38)
        return Qt::white;
    // The list cannot be empty here, since at least 12 samples were required above. Channels are
    // sorted separately, so the result may be a mix that no single pixel had.
    auto median = [&background](int Sample::*channel) {
        std::vector<int> values;
        values.reserve(background.size());
        for (const Sample& s : background)
            values.push_back(s.*channel);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2] / 255.0;
    };
    const double r = median(&Sample::r), g = median(&Sample::g), b = median(&Sample::b);
    // 0.97 of 255 is 247.35, so a median of 248 or more in all three channels becomes plain white.
    if (r > 0.97 && g > 0.97 && b > 0.97)
        return Qt::white;
    return QColor::fromRgbF(float(r), float(g), float(b), 1);
}

} // namespace davu
