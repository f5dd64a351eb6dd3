/*
 * Describes a placed picture by its file name and original size on top of the shared annotation
 * fields, with its own JSON writer and reader.
 */
#pragma once

#include "model/AnnotationBase.h"
#include <QSizeF>

namespace davu {

struct ImageAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::image;
    QString imageFileName;
    QSizeF originalSize;
    bool operator==(const ImageAnnotation&) const = default;

    void writeOwn(Json& out) const;
    static ImageAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
