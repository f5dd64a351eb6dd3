#pragma once

#include "model/TextMarkupAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"

#include <QColor>
#include <vector>

class QPainter;

namespace davu {

// A highlight, underline, strike-out or squiggly mark drawn as the canvas
// draws it: highlights multiply with the page, translucent marks keep their
// opacity under the private opacity key.
class TextMarkupVectorAnnotation {
public:
    explicit TextMarkupVectorAnnotation(const TextMarkupAnnotation& model);

    TextMarkupType kind = TextMarkupType::highlight;
    std::vector<QRectF> quads;
    TextFoot foot = TextFoot::bottom;
    QColor drawColor;
    QColor mainColor; // alpha 1
    double opacity = 1;
    QRectF bounds;

    void draw(QPainter& painter) const;
    PdfAnnotation annotation() const;
};

// "%.3f" of the opacity, the value of the private opacity key.
QString opacityText(double opacity);

} // namespace davu
