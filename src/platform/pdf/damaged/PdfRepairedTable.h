#pragma once

// Internal to src/platform/pdf: a table MuPDF rebuilt by scanning a damaged
// file, made to hold what other readers find in it.

#include "platform/pdf/MuContext.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

// For a document MuPDF repaired, once: objects the file holds under a
// clean header that MuPDF's scan passed over (inside a string or a stream
// left open before them) are entered in its table where they lie, and read
// when asked like any other object, as other readers find them. Objects it
// makes from then on are numbered past every object the file holds for
// some reader: an object appended under one of their numbers would stand
// in for it there. The caller holds the document's lock.
void completeRepairedTable(fz_context* ctx, PdfDocumentState& state);

} // namespace detail
} // namespace davu
