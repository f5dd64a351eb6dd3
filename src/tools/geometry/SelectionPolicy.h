#pragma once

#include "model/AnyAnnotation.h"
#include "tools/geometry/SelectionHandleSet.h"

namespace davu {

// Which handles a selected annotation offers and how they behave. Every
// question accepts an absent annotation (null).
namespace SelectionPolicy {

HandleSet handleSet(const AnyAnnotation* annotation);
bool isRotatable(const AnyAnnotation* annotation);
// Turning rewrites the vertices instead of the rotation field.
bool rotatesByVertices(const AnyAnnotation* annotation);
bool locksAspectRatio(const AnyAnnotation* annotation);
bool hasVertexHandles(const AnyAnnotation* annotation);
bool isClosedPath(const AnyAnnotation* annotation);
// distance when not a measurement.
MeasureKind measureKind(const AnyAnnotation* annotation);
// The largest integer when vertices can never be removed.
qint64 minimumVertexCount(const AnyAnnotation* annotation);
bool isLineOrArrow(const AnyAnnotation* annotation);

} // namespace SelectionPolicy

// One vertex of a polygon or measurement may be removed.
bool canDeleteVertex(const AnyAnnotation* annotation);

} // namespace davu
