#pragma once

// Internal to src/platform/pdf: a damaged page tree read and mended. At
// open, a page count no file could hold is counted again; on request (the
// repair tool), what MuPDF's reading lost of the file is read again, and
// the pages the tree lost are found and put back at their places, or stood
// in for, in a tree of one node.

#include <QList>

#include "platform/pdf/base/MuContext.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

// The one way pages nothing is left of are made: the page tree becomes one
// node whose kids are the entries of `pages` in order, each page typed
// /Page and taking what it inherited as its own; an entry that is no
// dictionary gets an empty page the size of the page before it (of the
// first page there is, for the first entries; A4 without any). `blank`,
// when given, is set per entry that got an empty page. Plain C-style.
void rebuildPageTree(fz_context* ctx, pdf_document* doc, pdf_obj* pages, char* blank);

} // namespace detail
} // namespace davu
