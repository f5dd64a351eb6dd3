#pragma once

// Internal to src/platform/pdf: the one way a page is copied into another
// document, for documents built from pages (PdfAssembly.h) and for pages put
// into a document (PdfDocument::insertPageCopies). A page keeps every entry
// it carries (contents, resources, boxes, annotations, actions, tab order,
// transition, structure) but its place in the tree; the copier that copies
// the pages of one source copies what they share (fonts, pictures, drawn
// forms) once.

#include <vector>

#include "base/MuContext.h"

namespace davu::detail {

class PdfObjectCopier;

// One page of the copier's source and its copy.
struct PdfPageCopy {
    pdf_obj* page = nullptr; // the source's page dictionary (borrowed)
    int num = 0;             // its object number; 0 for a page written in /Kids
    int dstNum = 0;          // the object of the target the copy becomes
    // Annotations of the source that no page lists (taken off this page),
    // copied with it: their /P, popups and replies lead to this copy's
    // (0 for none: its copy is 0 too).
    std::vector<int> offPage;
    std::vector<int> offPageCopies; // their copies, in order; 0 where one stayed behind
};

// The page dictionary copied: every entry but the tree links, inherited
// entries made its own. Plain C-style: runs under fz_try.
void copyPageDict(fz_context* ctx, PdfObjectCopier& copier, pdf_document* dst, pdf_obj* src, int dstNum);

// The first copy of a page, bound to `copy.dstNum` by the caller, with its
// annotations off the page; queued, for the caller to drain. Plain C-style:
// runs under fz_try.
void copyPage(fz_context* ctx, PdfObjectCopier& copier, pdf_document* dst, PdfPageCopy& copy);

// The page copied again once its first copy is drained: a page object of
// its own with annotations (and their appearances) of its own, so that an
// edit of one never shows on the other, and its contents and resources
// shared with the first copy. What leads to the page elsewhere goes on
// leading to the first copy. Drains.
mu::Caught copyPageAgain(fz_context* ctx, PdfObjectCopier& copier, pdf_document* dst, PdfPageCopy& copy);

// The fields of the page's widgets stay behind: for pages copied without
// their document's form. Before the page is copied. Plain C-style: runs
// under fz_try.
void leaveFieldsBehind(fz_context* ctx, PdfObjectCopier& copier, pdf_obj* page);

// The widgets of a copied page that belong to no field of the copy lose
// their /Parent. Plain C-style: runs under fz_try.
void dropWidgetParents(fz_context* ctx, pdf_document* dst, int pageNum);

} // namespace davu::detail
