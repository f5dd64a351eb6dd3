/*
 * A redaction mark with no fields beyond its base, so two are equal exactly when their bases are.
 */
#pragma once

#include "model/AnnotationBase.h"

namespace davu {

struct RedactAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::redact;

    bool operator==(const RedactAnnotation&) const = default;

    void writeOwn(Json& out) const;
    static RedactAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
