#pragma once

// Internal to src/platform/pdf/damaged: what changed in a document whose
// file is damaged, appended after the file's bytes as they are.

#include "platform/pdf/MuContext.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

// Writes into `out` the bytes the document was opened from, followed by
// what changed since, for a document whose file MuPDF had to repair, or
// holds objects that do not parse: a file written anew from such a reading
// loses, moves or swaps what other readers read in it, so only what changed
// goes after its bytes. The update's table names the file's own last section
// as the one before it, so readers that follow the file's table read every
// other object as before; readers that rebuild a damaged table by scanning
// take the update's objects, which keep the file's numbers, as the last ones.
// A document with nothing to append is written as its file's bytes alone.
mu::Caught appendToDamagedFile(fz_context* ctx, PdfDocumentState& state, fz_output* out);

// Whether appendToDamagedFile would append nothing: the document holds no
// change of its file (objects it made that nothing reaches any more go
// first). The caller holds the document's lock.
bool damagedFileUpdateIsEmpty(fz_context* ctx, PdfDocumentState& state);

} // namespace detail
} // namespace davu
