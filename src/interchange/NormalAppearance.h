#pragma once
// The drawing a page shows of an annotation: its normal appearance, or,
// where it has one per state (a check box's on and off), the one its state
// picks. Other programs leave some annotations without one; readers then
// draw them from their entries.
#include "platform/pdf/PdfObject.h"

namespace davu {

class PdfAnnotation;

// The normal appearance stream the page shows; a null object when there is none.
PdfObject normalAppearance(const PdfAnnotation& annotation);

} // namespace davu
