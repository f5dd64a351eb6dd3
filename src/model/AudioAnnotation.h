/*
 * Defines the audio annotation: the common annotation fields plus a file name and a length,
 * compared by value and converted to and from JSON.
 */
#pragma once

#include "model/AnnotationBase.h"

namespace davu {

struct AudioAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::audio;
    QString audioFileName;
    double duration = 0; // seconds
    bool operator==(const AudioAnnotation&) const = default;

    void writeOwn(Json& out) const;
    static AudioAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
