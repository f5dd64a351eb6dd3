#pragma once
// How a save treats annotations that were read from the file (see
// NativeOriginals.h).
#include "interchange/NativeOriginals.h"

#include <QString>
#include <QUuid>

namespace davu::NativePDFAnnotationConverter {

QString modelIdText(const QUuid& id);
// Marks a written annotation with the id of the model it belongs to.
void markModelId(PdfAnnotation& annotation, const QUuid& id);
// The model is exactly as the import built it from a native annotation that
// can still be written.
bool isUntouched(const NativeOriginal* original, const AnyAnnotation& model);
// Entries of the original that the freshly exported `annotation` (already in
// the original's document) does not represent: copied onto it.
void carryOver(const NativeOriginal& original, const AnyAnnotation& model, PdfAnnotation& annotation);

} // namespace davu::NativePDFAnnotationConverter
