/*
 * Turns a picked asset into a ready annotation: frame() works out a square in the middle of the
 * page box, and make() fills the shared base fields once, then copies them into either a sticker
 * or a stamp.
 */
#include "editor/StampStickerPlacement.h"

#include "model/StampAnnotation.h"
#include "model/StickerAnnotation.h"

namespace davu::StampStickerPlacement {

QRectF frame(bool isSticker, const QRectF& pageBox)
{
    const qreal side = isSticker ? 100 : 90;
    const QPointF centre = pageBox.center();
    // For a 612 by 792 box at the origin, a sticker gets x = 256, y = 346 and side 100.
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

AnyAnnotation make(const QString& assetName, bool isSticker, int pageIndex, const QRectF& pageBox, double opacity)
{
    AnnotationBase base = AnnotationBase::fresh(pageIndex, frame(isSticker, pageBox));
    base.color = QStringLiteral("#000000");
    base.opacity = opacity;
    if (isSticker) {
        StickerAnnotation sticker;
        // Assigning through the base reference replaces the shared fields only; the sticker's own
        // members keep their defaults.
        static_cast<AnnotationBase&>(sticker) = base;
        sticker.imageAssetName = assetName;
        return AnyAnnotation(std::move(sticker));
    }
    StampAnnotation stamp;
    static_cast<AnnotationBase&>(stamp) = base;
    stamp.imageAssetName = assetName;
    return AnyAnnotation(std::move(stamp));
}

} // namespace davu::StampStickerPlacement
