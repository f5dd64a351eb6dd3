#pragma once

// Internal to src/platform/pdf: documents built from pages of open
// documents, carrying what the pages and their catalogs hold (see
// PdfObjectCopier, PdfAssemblyCatalog and PdfCarriedCatalog), for
// PdfDocument::withPages and assemble and for PdfPageSource.

#include <QList>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "PdfCarriedCatalog.h"
#include "PdfDocument.h"
#include "PdfPageScan.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

class PdfDocumentCall;
class PdfObjectCopier;

// Builds in `made`, a new document, the pages of `sources` at `order` and
// what they carry: the whole catalog of the one source with `carryCatalog`
// (PdfDocument::withPages), else what PdfDocument::assemble describes.
// `scan`, when given, is the first source's pages read beforehand. Takes
// every document's lock; fails as those two do.
PdfStatus assembleDocument(const std::shared_ptr<PdfDocumentState>& made,
                           const std::vector<std::shared_ptr<PdfDocumentState>>& sources,
                           const QList<PdfPagePick>& order, bool carryCatalog, const PdfPageScan* scan);

// The steps of the building (PdfAssembly.cpp), and of picking the sources'
// pages (PdfAssembly_Sources.cpp).

// A source document and what is known of its pages.
struct PdfAssemblySource {
    std::shared_ptr<PdfDocumentState> state;
    const PdfPageScan* scan = nullptr;          // its pages read beforehand, when given
    std::vector<PdfTreePage> pages;             // else every page, read here
    std::unordered_map<int, PdfTreePage> found; // the picked pages, found through `scan`
    QList<PdfLabelRange> labels;
    std::vector<int> picked;      // order positions of its picks
    std::unordered_set<int> kept; // its page indices picked
};

// Page `index` of `source`, as read; null (no dictionary) when it was not.
PdfTreePage pageOf(const PdfAssemblySource& source, int index);

// One document being built from the sources' pages. The caller holds every
// document's lock.
struct PdfAssembly {
    fz_context* ctx = nullptr;
    PdfDocumentState& made;
    const QList<PdfPagePick>& order;
    bool carryCatalog = false;
    std::vector<int> dstNums;        // the new page objects, in order
    pdf_obj* roots = nullptr;        // the copied outlines, joined at the end
    pdf_obj* files = nullptr;        // the copied attached files of a merge: key, file specification, ...
    std::set<std::string> fieldNames; // top-level field names of the sources copied so far
};

// Where `source`'s file begins in the file `made` reads its copied streams
// from (appended to it on first use); -1 when the source lends none: it was
// opened from bytes or is encrypted. The caller holds both locks.
int64_t lendFile(fz_context* ctx, PdfDocumentState& made, const PdfDocumentState& source);

// Each source's pages read, and each pick checked: its document and page
// exist, the page can be read, and no page is picked twice. `call` holds
// every document of the assembly.
PdfStatus pickPages(fz_context* ctx, std::vector<PdfAssemblySource>& sources, const QList<PdfPagePick>& order,
                    const PdfDocumentCall& call);

// Pages first: every reference to a page, from any object, then finds its
// copy, or null for a page that stays behind; so do the annotations only a
// page left behind holds. Plain C-style: runs under fz_try.
void bindPages(PdfAssembly& a, PdfObjectCopier& copier, const PdfAssemblySource& source,
               std::unordered_set<int>& keptAnnots);

} // namespace detail
} // namespace davu
