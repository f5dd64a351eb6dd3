#pragma once

// Internal to src/platform/pdf: a document's pages read from its page tree,
// each as the tree counts it, and as a PdfPageSource reads them for each
// document made of them (PdfAssembly.h).

#include <QList>

#include <memory>
#include <unordered_set>
#include <vector>

#include "MuContext.h"
#include "PdfCatalogIndex.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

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

struct PdfPageScan {
    std::vector<int> numbers; // each page's object number; 0 for a page that cannot be read
    QList<int> unreadable;    // the indices of those pages
    // Every page that can be read and every annotation such a page lists:
    // what a copy leaves behind unless it copies that page (or another
    // page listing the annotation).
    std::unordered_set<int> leftBehind;
    // Every page that can be read is an object of its own, so each copy
    // finds it by its number; else each copy reads the tree again.
    bool numbered = true;
    // Where the outline and the named destinations lead.
    PdfCatalogIndex catalog;
};

// Reads `state`'s pages; the caller holds no lock of it.
std::shared_ptr<const PdfPageScan> readPageScan(PdfDocumentState& state);

} // namespace detail
} // namespace davu
