#pragma once

#include "model/AnnotationBase.h"

#include <QPointF>
#include <vector>

namespace davu {

// Polygons (closed) and polylines (open). Vertices are kept in the unrotated frame.
struct PolyShapeAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::polyShape;
    std::vector<QPointF> vertices;
    bool isClosed = true;
    double lineWidth = 1;
    std::optional<QString> fillColor;
    BorderStyle borderStyle = BorderStyle::solid;

    bool operator==(const PolyShapeAnnotation&) const = default;

    static QRectF boundingRect(const std::vector<QPointF>& vertices, double lineWidth);
    std::vector<QPointF> editableVertices() const;
    // The vertex operations take page points and refit bounds; they never stamp modifiedAt.
    void moveVertex(qint64 index, const QPointF& point);
    bool insertVertex(qint64 index, const QPointF& point);
    bool deleteVertex(qint64 index);
    qint64 minimumVertexCount() const { return isClosed ? 3 : 2; }

    void writeOwn(Json& out) const;
    static PolyShapeAnnotation readOwn(const stored::Reader& in, AnnotationBase base);

private:
    void setFromPage(const std::vector<QPointF>& page);
};

} // namespace davu
