#pragma once
// The annotation a picked stamp or sticker becomes: a fixed square centred on
// the page's media box (90 pt for stamps, 100 pt for stickers).
#include "model/AnyAnnotation.h"

#include <QRectF>

namespace davu::StampStickerPlacement {

QRectF frame(bool isSticker, const QRectF& pageBox);
AnyAnnotation make(const QString& assetName, bool isSticker, int pageIndex, const QRectF& pageBox, double opacity);

} // namespace davu::StampStickerPlacement
