#pragma once

// Internal to src/platform/pdf: objects of a damaged file's object streams
// that MuPDF cannot read, refused at once after the first try. MuPDF keeps
// nothing of a failed read: every later reference to such an object (or to
// any object after it in the same stream) inflates and parses the whole
// stream again up to the damage, and a page's links, a name tree lookup or
// a walk of the page tree touch the same few objects thousands of times.

#include "platform/pdf/MuContext.h"

namespace davu::detail {

// Refusals are kept for `doc` from now on, until it is forgotten. For
// documents MuPDF repaired; the caller holds the document's lock.
void keepUnreadableObjects(pdf_document* doc);

// Drops what is kept for `doc`; before the document is dropped.
void forgetUnreadableObjects(pdf_document* doc);

// MuPDF's pdf_cache_object, refusing an object of a kept document at once
// where its read failed before and nothing it was read from has changed
// since: the same error, without the stream read again. Plain C-style:
// throws MuPDF errors.
pdf_xref_entry* cacheObject(fz_context* ctx, pdf_document* doc, int num);

} // namespace davu::detail
