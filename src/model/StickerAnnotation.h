/*
 * A sticker on the page, holding only the asset name of its picture in addition to its base.
 */
#pragma once

#include "model/AnnotationBase.h"

namespace davu {

struct StickerAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::sticker;
    QString imageAssetName;
    bool operator==(const StickerAnnotation&) const = default;

    void writeOwn(Json& out) const;
    static StickerAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
