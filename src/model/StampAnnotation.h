/*
 * A stamp on the page, holding only the asset name of its picture in addition to its base.
 */
#pragma once

#include "model/AnnotationBase.h"

namespace davu {

struct StampAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::stamp;
    QString imageAssetName;
    bool operator==(const StampAnnotation&) const = default;

    void writeOwn(Json& out) const;
    static StampAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
