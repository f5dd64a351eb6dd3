#pragma once

// Internal to src/platform/pdf: the pages a document's page tree holds, as
// MuPDF's lookups find them, and what can stand for a page. Below every
// reader of pages, damaged/ included: it takes no lock and reads nothing
// else of a document, but for what the lookup hook reads first.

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

// Called before every lookup of a page by place (lookupPageObject) with the
// document and the place: the damaged-file code reads there the tree's
// nodes a lookup would otherwise meet as lost. The damaged-file code sets
// it before it first watches a document, so a program that opens no
// damaged file never calls it. Any thread; set once.
using PageLookupHook = void (*)(fz_context* ctx, pdf_document* doc, int index);
void setPageLookupHook(PageLookupHook hook);

// MuPDF's way down the page tree to the page at `index`: at each node the
// kids in order, a node counting the pages its /Count claims (and entered
// where the place lies among them), any other kid one page, up to the kid
// that stands at the place. A kid naming a node already on the way (the
// node itself or one above it) counts for nothing and is passed over, as
// Poppler passes it over: MuPDF's own lookup gives up on the whole tree
// there, and every page after such a kid would be lost.
struct PdfPageWay {
    pdf_obj* kid = nullptr;      // the kid at the place (borrowed); null where none stands there
    bool lost = false;           // a kid read on the way (that one included) is no dictionary
    bool passedOverNode = false; // a kid naming a node on the way was passed over
};

// Plain C-style: throws MuPDF errors.
PdfPageWay pageWay(fz_context* ctx, pdf_document* doc, int index);

// The page at `index` as pdf_lookup_page_obj finds it, borrowed either way:
// with MuPDF's page map in place that hands out a new reference to the
// page's (loaded, so kept) dictionary, which every caller would leak; by a
// walk of the tree (pageWay, so a node listing itself or a node above it
// loses no page), a borrowed one. Plain C-style: runs under fz_try.
pdf_obj* lookupPageObject(fz_context* ctx, pdf_document* doc, int index);

// `page` (as the page tree lists it) as an indirect object: a page written
// directly in /Kids is made an object of its own there, since handles name
// pages by object. Borrowed. Plain C-style: runs under fz_try.
pdf_obj* ownPageObject(fz_context* ctx, pdf_document* doc, pdf_obj* page);

// pdf_load_page_tree, soundly: MuPDF sizes its maps for the pages the
// root's /Count claims but fills only those its walk of the tree finds, so
// under a /Count larger than the tree the rest held whatever the memory
// held before, and a lookup of such a page found any object (a different
// one each time). Here the rest is zero, which sends those lookups to the
// tree, where no page is found. And a tree a node of which counts other
// than the pages under it is refused (a MuPDF error): MuPDF maps the pages
// in the order of the kids, while a lookup by place goes by the counts, and
// the two would put different pages at one place. Plain C-style.
void loadPageTree(fz_context* ctx, pdf_document* doc);

// A page's rotation as it is drawn: its /Rotate, inherited where it sets
// none, as the quarter turn MuPDF draws with; 0 where it cannot be read.
int pageRotation(fz_context* ctx, pdf_obj* page);

} // namespace davu::detail
