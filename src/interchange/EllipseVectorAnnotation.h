#pragma once

#include "interchange/NativeAnnotationFamily.h"

class QPainter;

namespace davu {

// A rotated, non-circular ellipse, written as a Circle annotation around it.
class EllipseVectorAnnotation {
public:
    explicit EllipseVectorAnnotation(const ShapeAnnotation& model);

    ShapeStroke stroke;
    QRectF bounds;

    void draw(QPainter& painter) const;
    PdfAnnotation annotation() const;
};

} // namespace davu
