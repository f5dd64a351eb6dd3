#pragma once

#include "interchange/NativeAnnotationFamily.h"

class QPainter;

namespace davu {

// A rectangle or ellipse whose interior is hatched (lines, crossed lines or
// dots) in the model's fill colour, clipped to the shape and turned with it.
class HatchedShapeAnnotation {
public:
    explicit HatchedShapeAnnotation(const ShapeAnnotation& model);

    bool isCircle = false;
    QColor strokeColor;
    QColor hatchColor;
    HatchPattern hatchPattern = HatchPattern::none;
    double strokeWidth = 1;
    QList<double> dashPattern;
    QRectF contentBounds;
    double rotationDegrees = 0;
    bool writesInteriorColor = false; // only a readable fill colour is written
    QRectF bounds;

    static constexpr double spacing = 7;
    static constexpr double hatchLineWidth = 0.75;
    static constexpr double dotDiameter = 1.96;

    void draw(QPainter& painter) const;
    PdfAnnotation annotation() const;
};

} // namespace davu
