#pragma once

#include "model/AnnotationBase.h"
#include "model/MeasureScale.h"

#include <QPointF>
#include <vector>

namespace davu {

// Distance, perimeter, area and angle figures. Reads five common keys leniently.
struct MeasureAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::measure;
    MeasureKind kind = MeasureKind::distance;
    std::vector<QPointF> vertices;
    bool isClosed = false;
    MeasureScale scale;
    double lineWidth = 1.5;
    std::optional<QString> fillColor;
    BorderStyle borderStyle = BorderStyle::solid;
    double labelFontSize = 12;

    bool operator==(const MeasureAnnotation&) const = default;

    // Frame covering vertices, end ticks, angle arc and value label (MeasureMath::computedBounds).
    QRectF computedBounds() const;

    qint64 minimumVertexCount() const;
    bool insertVertex(qint64 afterIndex, const QPointF& point);
    bool rotateQuarterTurn(bool clockwise);

    void writeOwn(Json& out) const;
    static MeasureAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
