#pragma once
// Picker artwork: each stamp or sticker picture with its transparent margins
// cut away, so every card shows its art at the same visual size.
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace davu {

namespace AssetImages {

// The image cropped to its visible pixels (alpha above 8 of 255 on a 160 ×
// 160 mask), grown by one mask pixel; the image itself when nothing is visible.
QImage trimTransparentMargins(const QImage& image);

// The asset's cropped picture, made once per name for the life of the process
// (main thread only); null when there is no such asset.
QImage assetImage(const QString& name);

} // namespace AssetImages

// Draws the asset's cropped picture as large as fits in target, centred.
void drawAssetArt(QPainter& painter, const QString& name, const QRectF& target);

} // namespace davu
