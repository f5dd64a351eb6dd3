#pragma once

#include "platform/pdf/PdfAnnotation.h"

#include <QColor>
#include <optional>
#include <vector>

class QPainter;

namespace davu {

// Freehand strokes: smooth curves of one width, or filled outlines when
// every point has its own width. The points already carry any rotation.
class InkStrokeAnnotation {
public:
    std::vector<std::vector<QPointF>> strokes;
    QColor strokeColor;
    double strokeWidth = 1;
    std::optional<std::vector<std::vector<double>>> pointWidths;

    void draw(QPainter& painter) const;
    // An Ink annotation at `bounds` that draws the strokes; the exporter
    // sets its entries.
    PdfAnnotation annotation(const QRectF& bounds) const;
};

} // namespace davu
