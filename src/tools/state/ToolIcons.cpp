#include "tools/state/ToolIcons.h"

#include "design/DesignIcons.h"

#include <QImage>

namespace davu {

namespace {
// Mirrored icons become bitmaps; drawing them at this density keeps them
// sharp on high-density screens.
constexpr qreal mirroredPixelRatio = 4;
} // namespace

IconImage tintedToolIconImage(const QString& iconID, bool mirrored, qreal side)
{
    const IconImage asset = iconImageForID(iconID);
    if (asset.isNull())
        return {};
    const QSizeF size(side, side);
    if (!mirrored)
        return asset.withSize(size).withTemplate(true);
    const QImage flipped = asset.toImage(size, mirroredPixelRatio).mirrored(true, false);
    return IconImage::fromImage(flipped, true).withSize(size);
}

} // namespace davu
