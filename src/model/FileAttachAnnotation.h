/*
 * Describes an attached file by two names and a size, without holding its contents; equality
 * covers the inherited annotation fields as well.
 */
#pragma once

#include "model/AnnotationBase.h"

namespace davu {

struct FileAttachAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::fileAttach;
    QString fileName;
    QString displayName;
    qint64 fileSize = 0;
    bool operator==(const FileAttachAnnotation&) const = default;

    void writeOwn(Json& out) const;
    static FileAttachAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
