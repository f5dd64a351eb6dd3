#pragma once

#include "model/AnyAnnotation.h"

#include <QDateTime>
#include <optional>
#include <vector>

namespace davu {

namespace AnnotationDuplicate {
// An independent copy: new id, both dates set to date (whole seconds), unlocked, and on
// pageIndex when given; every other stored member carried over. None when the annotation
// cannot be encoded.
std::optional<AnyAnnotation> duplicate(const AnyAnnotation& annotation, std::optional<qint64> pageIndex,
                                       const QDateTime& date);
} // namespace AnnotationDuplicate

// The texts of free-text boxes and notes, non-empty ones joined by line feeds.
QString plainTextOfAnnotations(const std::vector<AnyAnnotation>& annotations);
// The rectangle around the annotations' unrotated bounds; zero for none.
QRectF boundsUnionOfAnnotations(const std::vector<AnyAnnotation>& annotations);

} // namespace davu
