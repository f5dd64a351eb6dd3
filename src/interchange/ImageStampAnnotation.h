#pragma once

#include "platform/pdf/PdfAnnotation.h"

#include <QImage>
#include <QString>

class QPainter;

namespace davu {

// A picture filling its box (aspect ratio not kept), at the model's opacity,
// turned with the box. The picture is a stored image, or a named asset
// (stamps and stickers) drawn as the asset draws itself.
class ImageStampAnnotation {
public:
    QImage image;
    QString assetName; // when set, drawn through the named image assets
    double imageOpacity = 1;
    QRectF contentRect;
    double rotationDegrees = 0;

    void draw(QPainter& painter) const;
    PdfAnnotation annotation(const QRectF& bounds) const;
};

} // namespace davu
