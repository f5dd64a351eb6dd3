#pragma once

#include "interchange/NativeAnnotationFamily.h"

class QPainter;

namespace davu {

// A speech-bubble callout, written as a FreeText with the callout intent
// and a callout line.
class CalloutVectorAnnotation {
public:
    explicit CalloutVectorAnnotation(const ShapeAnnotation& model);

    QPointF lineStart;
    QPointF lineEnd;
    ShapeStroke stroke;
    QRectF bounds;

    // The bubble of the rectangle spanned by the two points: a rounded body
    // over the upper three quarters and an open tail below it.
    static QPainterPath calloutBubblePath(const QRectF& rect);
    // Tip and root of the tail, turned with the shape, as /CL writes them.
    QList<double> calloutLine() const;
    void draw(QPainter& painter) const;
    PdfAnnotation annotation() const;
};

} // namespace davu
