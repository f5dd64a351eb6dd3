#pragma once
// Named image assets compiled into the application: stamp and sticker
// artwork and marks. Names are stored data (sidecars, private PDF keys), so a
// name that is not one plain asset name simply has no image.
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace davu::NamedImage {

// Whether an asset of that name exists (SVG or PNG, under ":/assets/").
bool exists(const QString& name);

// The asset's natural size in points; empty when it does not exist.
QSizeF naturalSize(const QString& name);

// Draws the asset as large as fits in target, proportions kept and centred
// (vector assets stay sharp). Returns false and draws nothing when the asset
// does not exist.
bool draw(QPainter& painter, const QString& name, const QRectF& target);

// The asset rendered at a pixel size (premultiplied ARGB, transparent
// background); a null image when it does not exist or the size is empty.
QImage render(const QString& name, const QSize& pixelSize);

} // namespace davu::NamedImage
