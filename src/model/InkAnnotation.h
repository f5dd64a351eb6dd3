#pragma once

#include "model/AnnotationBase.h"

#include <QPointF>
#include <vector>

namespace davu {

// Freehand strokes with a fixed or per-point width.
struct InkAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::ink;
    std::vector<std::vector<QPointF>> strokes;
    double lineWidth = 1;
    std::optional<std::vector<std::vector<double>>> pointWidths;

    bool operator==(const InkAnnotation&) const = default;

    // Box around every point of every stroke, grown by half the width; zero when no points.
    static QRectF strokeBounds(const std::vector<std::vector<QPointF>>& strokes, double width);

    void writeOwn(Json& out) const;
    static InkAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
