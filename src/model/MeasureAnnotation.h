#pragma once

#include "model/AnnotationBase.h"
#include "model/MeasureScale.h"

#include <QPointF>
#include <functional>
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

    // Frame covering vertices, end ticks and label. The label's size is known only to the
    // drawing code, which installs its own computation with setBoundsComputer; without it
    // the frame covers the vertices and ticks.
    QRectF computedBounds() const;
    using BoundsComputer = std::function<QRectF(const MeasureAnnotation&)>;
    static void setBoundsComputer(BoundsComputer computer);
    static QRectF geometricBounds(const MeasureAnnotation& m);

    qint64 minimumVertexCount() const;
    bool insertVertex(qint64 afterIndex, const QPointF& point);
    bool rotateQuarterTurn(bool clockwise);

    void writeOwn(Json& out) const;
    static MeasureAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
