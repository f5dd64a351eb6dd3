/*
 * Turns a named picture into art cropped to its visible part, and draws it fitted into a
 * rectangle. drawAssetArt asks assetImage for the picture; on the first request that renders it,
 * trims it and keeps the result, so later paints cost a lookup and a scaled draw.
 */
#include "editor/sheets/AssetImages.h"

#include "platform/core/NamedImage.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace davu::AssetImages {

namespace {
constexpr int maskSide = 160;
constexpr int renderLongSide = 320;
} // namespace

QImage trimTransparentMargins(const QImage& image)
{
    if (image.isNull())
        return image;
    QImage mask(maskSide, maskSide, QImage::Format_Alpha8);
    // A new QImage holds undefined bytes, so the mask is cleared before drawing on it.
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.drawImage(QRect(0, 0, maskSide, maskSide), image);
    }
    int left = maskSide, top = maskSide, right = -1, bottom = -1;
    for (int y = 0; y < maskSide; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < maskSide; ++x) {
            if (row[x] > 8) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // right stays at -1 when no mask pixel passed the threshold.
    if (right < 0)
        return image;
    // One mask pixel of air on every side, within the mask.
    const qreal x0 = std::max(left - 1, 0), y0 = std::max(top - 1, 0);
    // These ends are exclusive, hence + 2: one past the last visible pixel and one of air. For an
    // image 640 wide sx is 4, so visible mask columns 40 to 119 give 39 to 121, which is pixels
    // 156 to 484.
    const qreal x1 = std::min(right + 2, maskSide), y1 = std::min(bottom + 2, maskSide);
    const qreal sx = qreal(image.width()) / maskSide, sy = qreal(image.height()) / maskSide;
    const int px0 = int(std::floor(x0 * sx)), py0 = int(std::floor(y0 * sy));
    const int px1 = std::min(int(std::ceil(x1 * sx)), image.width());
    const int py1 = std::min(int(std::ceil(y1 * sy)), image.height());
    QImage cropped = image.copy(px0, py0, px1 - px0, py1 - py0);
    cropped.setDevicePixelRatio(1);
    return cropped;
}

QImage assetImage(const QString& name)
{
    static QHash<QString, QImage> cache;
    if (const auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    const QSizeF natural = NamedImage::naturalSize(name);
    if (natural.isEmpty())
        return QImage();
    // The longer side becomes 320 whatever the natural size: 100 × 50 is rendered at 320 × 160.
    const QSize pixels = natural.scaled(renderLongSide, renderLongSide, Qt::KeepAspectRatio).toSize();
    QImage image = trimTransparentMargins(NamedImage::render(name, pixels));
    cache.insert(name, image);
    return image;
}

} // namespace davu::AssetImages

namespace davu {

void drawAssetArt(QPainter& painter, const QString& name, const QRectF& target)
{
    const QImage image = AssetImages::assetImage(name);
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return;
    // An image of 320 × 160 in a target of 140 × 48 is drawn at 96 × 48.
    QSizeF size = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
    const QRectF placed(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placed, image);
}

} // namespace davu
