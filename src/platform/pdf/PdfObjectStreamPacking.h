#pragma once

// Internal to src/platform/pdf: packing a written file's objects into object
// streams. MuPDF writes every object on its own, with a classic
// cross-reference table; pdfTeX and qpdf pack the objects other than streams
// into Flate-compressed object streams, which for a text document is a
// quarter of the file. A file that came packed goes out packed again.

#include <QString>

#include "MuContext.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

// Whether the document's file, or one its pages were copied from, kept
// objects in object streams. The caller holds the document lock.
bool keptObjectStreams(fz_context* ctx, const PdfDocumentState& state);

// Rewrites the PDF file at `path` (as MuPDF writes a whole document: one
// cross-reference section, not protected, not linearised; of at least 200
// objects, below which packing gains a few KB only) with its objects
// other than streams of generation 0 in object streams, indexed by a
// cross-reference stream. Streams are copied as their raw bytes. The packed
// copy is written beside the file and replaces it only once MuPDF reads it
// back, unrepaired, with the same pages and every object equal to the
// file's; on any failure the file stays as it was. True when replaced.
bool packObjectStreams(const QString& path);

} // namespace detail
} // namespace davu
