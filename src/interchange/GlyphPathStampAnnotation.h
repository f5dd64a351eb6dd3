#pragma once

#include "platform/pdf/PdfAnnotation.h"

#include <QColor>
#include <QPainterPath>

class QPainter;

namespace davu {

// A typed signature as the outlines of its text, already placed in its box
// in page space, turned with the box.
class GlyphPathStampAnnotation {
public:
    QPainterPath glyphPath;
    QColor fillColor;
    QRectF contentRect;
    double rotationDegrees = 0;

    void draw(QPainter& painter) const;
    PdfAnnotation annotation(const QRectF& bounds) const;
};

} // namespace davu
