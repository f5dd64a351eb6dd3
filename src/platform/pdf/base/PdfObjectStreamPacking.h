#pragma once

// Internal to src/platform/pdf: a document written whole with its objects
// in object streams. MuPDF writes every object on its own, with a classic
// cross-reference table; pdfTeX and qpdf pack the objects other than streams
// into Flate-compressed object streams, which for a text document is a
// quarter of the file. A document whose file came packed goes out packed
// again, written so in one pass straight from the document.

#include "MuContext.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

// Whether the document's file, or one its pages were copied from, kept
// objects in object streams. The file's answer is found once and kept.
// The caller holds the document lock.
bool keptObjectStreams(fz_context* ctx, PdfDocumentState& state);

// `data` encrypted for object `num`, as MuPDF's writer encrypts a stream's
// data; a new buffer. Plain C-style: runs under fz_try.
fz_buffer* encryptedData(fz_context* ctx, pdf_crypt* crypt, int num, int gen, const unsigned char* data, size_t size);

// The protection a packed write puts on what it writes: none, the
// document's own, or another's (a new password's), given by its crypt, its
// encryption dictionary and the file identifier its keys were made for.
struct PackedProtection {
    pdf_crypt* crypt = nullptr;
    pdf_obj* encrypt = nullptr; // the dictionary, or a reference to it in the written document
    pdf_obj* id = nullptr;
};

// Writes `doc` whole into `out`: every object its trailer reaches, those
// other than streams and of generation 0 in object streams of at most 200,
// indexed by a cross-reference stream; streams without a filter deflated
// (XML metadata stays readable); everything protected by `protection`.
// Objects keep their numbers (those nothing reaches are written free), so
// references held into the document stay true. A reference that leads to
// no object is written as null when `mendReferences` (the document is a
// private copy, and the null is put into it); otherwise the write fails
// before a byte is written. Nothing in `doc` but what it reads changes.
mu::Caught writePacked(fz_context* ctx, pdf_document* doc, const PackedProtection& protection, fz_output* out,
                       bool mendReferences);

} // namespace detail
} // namespace davu
