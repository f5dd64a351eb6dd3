/*
 * Turns a point size and a scale into a pixel bitmap, runs a drawing callback on it, and recolours
 * finished images. The pixel size is settled first, and an empty size ends the render with a null
 * image before any drawing. The callback works in points because the painter is scaled beforehand.
 */
#include "render/UIGraphicsImageRenderer.h"

#include <QPainter>
#include <cmath>
#include <limits>

namespace davu {

namespace {
// Fonts measure one point as one pixel on a 72-dpi device.
constexpr int dotsPerMeterAt72Dpi = 2835;
// The longest side accepted, 32768 pixels; exactly that many still passes.
constexpr qint64 maximumSide = 1 << 15;
} // namespace

QSize UIGraphicsImageRenderer::pixelSize(QSizeF size, qreal scale)
{
    auto side = [](double v) -> qint64 {
        // NaN and infinity become 1 pixel, as do zero and negative sides through the max below.
        // Capping at the int maximum first keeps llround in range. A side of 10.25 at scale 2
        // gives 20.5 and so 21 pixels.
        if (!std::isfinite(v))
            return 1;
        return std::max<qint64>(1, std::llround(std::min(v, double(std::numeric_limits<int>::max()))));
    };
    const qint64 w = side(size.width() * scale);
    const qint64 h = side(scale * size.height());
    if (w > maximumSide || h > maximumSide)
        return {}; // beyond what a bitmap can hold: the render fails
    return {int(w), int(h)};
}

QImage UIGraphicsImageRenderer::image(const std::function<void(QPainter&)>& actions) const
{
    const QSize pixels = pixelSize(m_size, m_scale);
    if (pixels.isEmpty())
        return {};
    QImage bitmap(pixels, QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull())
        return {};
    bitmap.fill(Qt::transparent);
    // Set before the painter opens, since fonts given in points take their pixel size from the
    // device's resolution.
    bitmap.setDotsPerMeterX(dotsPerMeterAt72Dpi);
    bitmap.setDotsPerMeterY(dotsPerMeterAt72Dpi);
    {
        QPainter painter(&bitmap);
        if (!painter.isActive())
            return {};
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(m_scale, m_scale);
        if (actions)
            actions(painter);
    }
    // Set only after painting: a painter on a bitmap that already had a ratio would apply it on
    // top of the scale above, doubling the enlargement.
    if (m_scale > 0 && std::isfinite(m_scale))
        bitmap.setDevicePixelRatio(m_scale);
    return bitmap;
}

QImage tintedImage(const QImage& image, const QColor& colour)
{
    if (image.isNull())
        return {};
    QImage out(image.size(), QImage::Format_RGBA8888_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(colour);
    QPainter painter(&out);
    // DestinationIn keeps the colour already in out and multiplies it by the alpha of image, so a
    // half-transparent colour ends up fainter still.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // The target is in logical units because out has the same ratio: 40 pixels at ratio 2 fill a
    // 20-point rectangle.
    painter.drawImage(QRectF(QPointF(0, 0), image.deviceIndependentSize()), image);
    painter.end();
    return out;
}

} // namespace davu
