#pragma once

// Internal to src/platform/pdf/damaged: for an update to a file that has
// no sections readers can follow, a section that lists every object, so
// that no reader is sent into the file's broken chain.

#include <cstdint>

#include "platform/pdf/base/MuContext.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

// The section MuPDF just wrote at `sectionAt` of `update` (a table, counted
// from "%PDF" like `update` itself, which starts `headerAt` bytes into the
// output it writes through) read back and written again in its place as a
// section that lists every object of the document with no /Prev: the
// file's objects where the document's reading found them, the update's
// where it wrote them, as a stream where `stream`. A reader then takes the
// update's section whole and needs nothing of the file's own chain.
mu::Caught writeWholeSection(fz_context* ctx, PdfDocumentState& state, fz_output* update, int64_t headerAt,
                             int64_t sectionAt, bool stream);

} // namespace detail
} // namespace davu
