/*
 * Draws a named asset or a stored image stretched over a box, the asset winning when both are set,
 * and makes the drawing the appearance of a Stamp annotation.
 */
#include "interchange/ImageStampAnnotation.h"

#include "interchange/NativeAnnotationFamily.h"
#include "platform/core/NamedImage.h"

#include <QPainter>

namespace davu {

void ImageStampAnnotation::draw(QPainter& painter) const
{
    if (assetName.isEmpty() && image.isNull())
        return;
    painter.save();
    painter.setOpacity(imageOpacity);
    // The turn must come before the flip: inside the flipped frame the same angle would turn the
    // picture the other way.
    turnAbout(painter, contentRect, rotationDegrees);
    // Pictures are laid out top-down inside their box.
    flipWithin(painter, contentRect);
    if (!assetName.isEmpty())
        NamedImage::draw(painter, assetName, contentRect);
    else
        painter.drawImage(contentRect, image);
    painter.restore();
}

PdfAnnotation ImageStampAnnotation::annotation(const QRectF& bounds) const
{
    const ImageStampAnnotation self = *this;
    return createDrawnAnnotation(QStringLiteral("Stamp"), bounds, [self](QPainter& p) { self.draw(p); });
}

} // namespace davu
