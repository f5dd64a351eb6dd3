#pragma once

#include "model/AnyAnnotation.h"

#include <QByteArray>
#include <optional>

namespace davu {

// The kind record's own JSON object: common fields first, then the kind's fields in
// declared order. Fails (none) only when a number is not finite or a date cannot be written.
std::optional<Json> encodeAnnotation(const AnyAnnotation& annotation);
// Reads a kind record of the given type. Fails (none) on a missing required member, a
// wrong JSON type or an unknown enumeration string; no partial record is built.
std::optional<AnyAnnotation> decodeAnnotation(AnnotationType type, const Json& object);

// Compact UTF-8 text of the record (slashes escaped), as the shared encoder wrote it.
std::optional<QByteArray> encodeAnnotationText(const AnyAnnotation& annotation);
std::optional<AnyAnnotation> decodeAnnotationText(AnnotationType type, const QByteArray& text);

// Throwing forms for writers that gather many records (sidecar, clipboard).
Json encodeAnnotationOrThrow(const AnyAnnotation& annotation);
AnyAnnotation decodeAnnotationOrThrow(AnnotationType type, const Json& object);

} // namespace davu
