#pragma once

#include "model/AnnotationBase.h"

#include <QPointF>
#include <vector>

namespace davu {

// Rectangles, circles, lines, arrows, clouds and callouts. Points are kept in the
// unrotated frame; their page place is turned by rotation about the centre of bounds.
struct ShapeAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::shape;
    ShapeType shapeType = ShapeType::rectangle;
    double lineWidth = 1;
    std::optional<QString> fillColor;
    QPointF startPoint;
    QPointF endPoint;
    BorderStyle borderStyle = BorderStyle::solid;
    HatchPattern hatchPattern = HatchPattern::none;
    ArrowEndStyle arrowEndStyle = ArrowEndStyle::singleEnd;

    bool operator==(const ShapeAnnotation&) const = default;

    bool isLineLike() const { return shapeType == ShapeType::line || shapeType == ShapeType::arrow; }
    // [start, end] on the page for lines and arrows; empty for the other shapes.
    std::vector<QPointF> editableVertices() const;
    // Moves end 0 (start) or 1 (end) of a line-like shape to a page point and refits bounds.
    void moveEndpoint(int index, const QPointF& point);

    void writeOwn(Json& out) const;
    static ShapeAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
