#pragma once

#include "model/PolyShapeAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"

#include <QColor>
#include <QList>
#include <optional>
#include <vector>

class QPainter;

namespace davu {

// A polygon or polyline, written as /Polygon or /PolyLine with /Vertices.
// The vertices already carry the model's rotation.
class PolyVectorAnnotation {
public:
    explicit PolyVectorAnnotation(const PolyShapeAnnotation& model);

    std::vector<QPointF> vertices;
    bool isClosed = true;
    QColor strokeColor;
    std::optional<QColor> fillColor;
    double strokeWidth = 1;
    QList<double> dashPattern;
    QRectF bounds;

    // Page space, y up.
    void draw(QPainter& painter) const;
    PdfAnnotation annotation() const;
};

} // namespace davu
