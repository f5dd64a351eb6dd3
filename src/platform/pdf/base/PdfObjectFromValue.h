#pragma once

// Internal to src/platform/pdf: an object the tokenizer's object reader
// read, made a MuPDF object for the code that hands it to MuPDF (a stream's
// dictionary, to decode its data by its filters).

#include "MuContext.h"
#include "PdfObjectReader.h"

namespace davu::detail {

// A new object of `value` (references bound to `doc`), to drop when done.
// Plain C-style: throws where MuPDF cannot make it.
pdf_obj* newObjectFromValue(fz_context* ctx, pdf_document* doc, const PdfObjectReader::Value& value);

} // namespace davu::detail
