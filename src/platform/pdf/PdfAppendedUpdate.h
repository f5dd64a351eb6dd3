#pragma once

// Internal to src/platform/pdf: what changed in a document since it was
// opened, appended as MuPDF appends updates, after the bytes it was opened
// from or into a file of its own read after them.

#include <QtGlobal>

#include <memory>

#include "MuContext.h"
#include "PdfError.h"

namespace davu {

struct PdfDocumentState;
class PdfFileSource;

namespace detail {

// The bytes the document was opened from (its file, or the bytes it was
// opened from): `size` of them read at `offset` into `into`, how many it
// read; and how many there are.
qint64 readSource(fz_context* ctx, const PdfDocumentState& state, qint64 offset, char* into, qint64 size);
qint64 sourceSize(fz_context* ctx, const PdfDocumentState& state);

// Writes into `out` the bytes the document was opened from, as they are,
// followed by what changed since, appended as MuPDF appends updates.
mu::Caught appendUpdate(fz_context* ctx, PdfDocumentState& state, fz_output* out);

// The same for a document whose file MuPDF had to repair, or holds objects
// that do not parse: a file written anew from such a reading loses, moves
// or swaps what other readers read in it, so only what changed goes after
// its bytes. The update's table names the file's own last section as the
// one before it, so readers that follow the file's table read every other
// object as before; readers that rebuild a damaged table by scanning take
// the update's objects, which keep the file's numbers, as the last ones.
mu::Caught appendToDamagedFile(fz_context* ctx, PdfDocumentState& state, fz_output* out);


// For a document read from a file: only what changed goes into `tail` (a
// private empty file, open as `fd`), to be read after the document's own
// file as one. The original bytes, however large, are neither copied nor
// held.
PdfStatus writeUpdateAfterFile(fz_context* ctx, PdfDocumentState& state, int fd, std::shared_ptr<PdfFileSource>* tail);

} // namespace detail
} // namespace davu
