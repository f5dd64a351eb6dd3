#pragma once

// Internal to src/platform/pdf: the pages a document's page tree holds, as
// MuPDF's lookups find them, and what can stand for a page. Below every
// reader of pages: it takes no lock and reads nothing else of a document.

#include <vector>

#include "MuContext.h"

namespace davu::detail {

// Where a page sits: its object number (0 for a page written directly in
// /Kids) and its dictionary (borrowed), when it can be read.
struct PdfTreePage {
    int num = 0;
    pdf_obj* obj = nullptr;
};

// Every page the tree counts, in order; a page that cannot be read has no
// dictionary. A page written directly in /Kids is made an object of its
// own where that can be done. The caller holds the document's lock.
std::vector<PdfTreePage> readTreePages(fz_context* ctx, pdf_document* doc);

// A dictionary that can stand for a page: typed /Page, untyped but carrying
// any of a page's parent, content, box or resources, or typed with a damaged
// name but carrying a page's parent and content, box or resources. A stream,
// a node, a font, an annotation or an action where a page object was cannot.
bool isPageDict(fz_context* ctx, pdf_obj* obj);

// The keys a page inherits from the tree when it does not set them.
extern pdf_obj* const inheritedPageKeys[4];

} // namespace davu::detail
