#pragma once

#include "model/AnyAnnotation.h"

#include <QString>

namespace davu {

// The icon id and the localized title that stand for an annotation wherever it is
// named (the inspector's chip, the annotation list). Icon ids never change with the
// interface language; titles come from the string catalog.
QString annotationIconID(const AnyAnnotation& annotation);
QString annotationDisplayTitle(const AnyAnnotation& annotation);

} // namespace davu
