#pragma once

// Internal to src/platform/pdf: objects of a damaged file's object streams
// that MuPDF cannot read, refused at once after the first try. MuPDF keeps
// nothing of a failed read: every later reference to such an object (or to
// any object after it in the same stream) inflates and parses the whole
// stream again up to the damage, and a page's links, a name tree lookup or
// a walk of the page tree touch the same few objects thousands of times.

#include "platform/pdf/base/MuContext.h"

namespace davu::detail {

// MuPDF's pdf_cache_object, refusing an object of a kept document at once
// where its read failed before and nothing it was read from has changed
// since: the same error, without the stream read again. Every read of an
// object goes here once something is kept (mu::readObjectsThrough). Plain
// C-style: throws MuPDF errors.
pdf_xref_entry* cacheObject(fz_context* ctx, pdf_document* doc, int num);

} // namespace davu::detail
