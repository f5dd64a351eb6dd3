#pragma once

#include "model/AnnotationBase.h"
#include <vector>

namespace davu {

struct TextMarkupAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::textMarkup;
    TextMarkupType markupType = TextMarkupType::highlight;
    std::vector<QRectF> quads;
    bool operator==(const TextMarkupAnnotation&) const = default;

    void writeOwn(Json& out) const;
    static TextMarkupAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
