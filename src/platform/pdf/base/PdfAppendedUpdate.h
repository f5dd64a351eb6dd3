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

// Writes into `out` the bytes the document was opened from, as they are,
// followed by what changed since, appended as MuPDF appends updates.
mu::Caught appendUpdate(fz_context* ctx, PdfDocumentState& state, fz_output* out);

// Appends what changed since the document was opened to `out` as MuPDF
// appends updates, its table following the one at `previous` (an offset of
// the bytes it was opened from). Only the changes are serialised.
// `sectionAt`, when given, gets where the update's own section starts.
mu::Caught writeIncremental(fz_context* ctx, PdfDocumentState& state, fz_output* out, int64_t previous,
                            int64_t* sectionAt = nullptr);

// Writes the bytes the document was opened from into `out`, as they are.
mu::Caught copySource(fz_context* ctx, PdfDocumentState& state, fz_output* out);

// For a document read from a file: only what changed goes into `tail` (a
// private empty file, open as `fd`), to be read after the document's own
// file as one. The original bytes, however large, are neither copied nor
// held.
PdfStatus writeUpdateAfterFile(fz_context* ctx, PdfDocumentState& state, int fd, std::shared_ptr<PdfFileSource>* tail);

} // namespace detail
} // namespace davu
