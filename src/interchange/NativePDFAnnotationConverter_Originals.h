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

// A changed voice note or attachment that another program made and that
// still holds the recording or file it was read with: it is drawn anew
// (makeMediaIcon) and keeps the original's sound stream or file
// specification, so its samples are not encoded again and its file is
// neither embedded nor listed a second time.
bool keepsOriginalMedia(const NativeOriginal* original, const AnyAnnotation& model);
// For such an annotation (already in the original's document): the
// original's sound or file, author, subject and colour (unless the user chose
// another), what carryOver keeps, the model's modification date, and the
// model's id so that a sidecar finds it again.
void carryOverMedia(const NativeOriginal& original, const AnyAnnotation& model, PdfAnnotation& annotation);

} // namespace davu::NativePDFAnnotationConverter
