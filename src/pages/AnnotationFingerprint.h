#pragma once
// A value that changes whenever the annotations drawn into a thumbnail
// change: their number, order or any stored field. Only compared within one
// run of the program.
#include "model/AnyAnnotation.h"

#include <vector>

namespace davu {

size_t annotationFingerprint(const std::vector<AnyAnnotation>& annotations);

} // namespace davu
