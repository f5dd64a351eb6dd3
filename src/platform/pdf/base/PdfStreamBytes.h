#pragma once

// Internal to src/platform/pdf: a stream's bytes read as they are stored,
// whatever its dictionary says about them. A /Length that leads nowhere
// sound (a negative number, a loop of references, anything but a number)
// made MuPDF ask for a buffer of that many bytes, and the write or copy
// fail as if memory had run out.

#include <QByteArray>

#include "MuContext.h"

namespace davu::detail {

// Whether `length`, a stream's /Length, gives a length a reader can take: a
// number no less than 0, directly or at the end of a short chain of
// references. Plain C-style.
bool isSoundStreamLength(fz_context* ctx, pdf_obj* length);

// Whether a stream's /DecodeParms fits its /Filter: one entry per filter
// when the filters are an array. MuPDF's writer fails on a shorter list
// ("index out of bounds") when it takes a filter off a stream.
bool filterParametersFit(fz_context* ctx, pdf_obj* dict);

// The stream's bytes as stored (decrypted when the document is): by its
// /Length when that is sound, else from where they start up to
// "endstream". Never changes the document. Plain C-style.
fz_buffer* loadRawStream(fz_context* ctx, pdf_document* doc, int num);

// Stream `num`'s bytes as stored (loadRawStream) where Flate, without
// parameters, is its only filter, as an object stream's usually is; empty
// otherwise. Plain C-style.
QByteArray flateOnlyStoredBytes(fz_context* ctx, pdf_document* doc, int num);

} // namespace davu::detail
