#pragma once

#include "interchange/NativeAnnotationFamily.h"

class QPainter;

namespace davu {

// A rectangle with a scalloped outline, written as a Square with a cloudy
// border effect.
class CloudVectorAnnotation {
public:
    explicit CloudVectorAnnotation(const ShapeAnnotation& model);

    ShapeStroke stroke;
    QRectF bounds;

    // The closed cloud outline in page space, before turning.
    QPainterPath cloudPath() const;
    void draw(QPainter& painter) const;
    PdfAnnotation annotation() const;
};

} // namespace davu
