/*
 * Ties a chart's description to an image file name and a size on top of the shared annotation
 * fields; equality covers the inherited fields too.
 */
#pragma once

#include "model/AnnotationBase.h"
#include "model/ChartSpec.h"

#include <QSizeF>

namespace davu {

struct ChartAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::chart;
    ChartSpec spec;
    QString imageFileName;
    QSizeF originalSize;
    bool operator==(const ChartAnnotation&) const = default;

    void writeOwn(Json& out) const;
    static ChartAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
