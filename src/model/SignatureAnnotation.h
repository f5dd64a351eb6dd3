/*
 * A signature's data: strokes as lists of points, with optional widths, kind, text, font and image
 * name. Each optional keeps "not stored" apart from an empty value, and equality compares that
 * difference too.
 */
#pragma once

#include "model/AnnotationBase.h"
#include <QPointF>
#include <vector>

namespace davu {

struct SignatureAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::signature;
    std::vector<std::vector<QPointF>> strokes;
    double lineWidth = 2;
    std::optional<std::vector<std::vector<double>>> pointWidths;
    std::optional<SignatureKind> kind; // absent: drawn
    std::optional<QString> text;
    std::optional<QString> fontId;
    std::optional<QString> imageFileName;
    bool operator==(const SignatureAnnotation&) const = default;

    void writeOwn(Json& out) const;
    static SignatureAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
