#pragma once

#include "model/AnyAnnotation.h"

#include <optional>
#include <string>

namespace davu {

// A copy moved by (dx, dy) with the kind's own geometry (quads, strokes, vertices, shape
// ends) moved along; modifiedAt and every other field stay.
AnyAnnotation translatedAnnotation(const AnyAnnotation& annotation, double dx, double dy);
// Whether a vertex of the annotation may be deleted (polygons and perimeter/area
// measurements above their minimum vertex count).
bool canDeleteVertex(const AnyAnnotation& annotation);
// The encoding every content comparison shares: the kind record as compact JSON with
// sorted keys and dates in whole seconds. None when the record cannot be encoded.
std::optional<std::string> comparisonEncoder(const AnyAnnotation& annotation);
// Same id, same kind and the same stored content, modifiedAt not counted.
bool isSameAnnotationContent(const AnyAnnotation& a, const AnyAnnotation& b);

} // namespace davu
