#pragma once

// Internal to src/platform/pdf: a page put into a document as a picture
// alone (PdfDocument::insertImagePage); copies of pages go in through
// PdfAssembly.h.

#include <cstddef>

#include "base/MuContext.h"

namespace davu::detail {

// A page of `width` x `height` points (0: the picture's pixels) showing the
// encoded picture `data` and nothing else, to put at `at` in `dst`;
// `result` gets the new page (kept).
struct ImagePage {
    pdf_document* dst;
    const unsigned char* data;
    size_t size;
    double width, height; // points; 0 = pixels
    int at;
    pdf_obj* result;
};

// Makes the page and puts it in its place.
mu::Caught insertImagePage(fz_context* ctx, ImagePage& job);

} // namespace davu::detail
