#pragma once

// Internal to src/platform/pdf: a page put into a document, as a copy of a
// page of any open document (PdfPageCopying.h) or as a picture alone
// (PdfDocument::insertPageCopy, insertImagePage).

#include <cstddef>

#include "MuContext.h"

namespace davu::detail {

// A copy of `srcPage` to put at `at` in `dst`, turned to `rotation`;
// `result` gets the new page (kept).
struct PageCopy {
    pdf_document* dst;
    pdf_obj* srcPage;
    int at;
    int rotation;
    pdf_obj* result;
};

// Copies the page and its annotations through a graft map of its own and
// puts the copy in its place.
mu::Caught insertCopiedPage(fz_context* ctx, PageCopy& job);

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
