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

// What a source's pages take along into the document built of them.
enum class PdfCarry {
    catalog,    // the source's whole catalog (PdfDocument::withPages)
    parts,      // its form, outline, named destinations and attached files (PdfDocument::assemble)
    pagesAlone, // the pages with their annotations, whose widgets leave their fields behind
};

// One page of the document being built: page `page` of source `document`.
struct PdfAssemblyPick {
    int document = 0;
    int page = 0;
    // A page picked before: a page object and annotations of its own, the
    // rest shared with the pick that carries the page (see copyPageAgain).
    bool again = false;
    // Annotations of the source that no page lists, copied with the page
    // (PdfPageCopy::offPage).
    std::vector<int> offPage;
};

// Builds in `made`, a new document, the pages of `sources` at `order`, each
// source carrying what `carries` says (one per source). `scan`, when
// given, is the first source's pages read beforehand. `offPageCopies`,
// when given, receives per pick the copies of its off-page annotations.
// Takes every document's lock; fails as PdfDocument::withPages and
// assemble do, and for a page picked `again` that no pick carries.
PdfStatus assembleDocument(const std::shared_ptr<PdfDocumentState>& made,
                           const std::vector<std::shared_ptr<PdfDocumentState>>& sources,
                           const std::vector<PdfCarry>& carries, const std::vector<PdfAssemblyPick>& order,
                           const PdfPageScan* scan, std::vector<std::vector<int>>* offPageCopies = nullptr);

// Copies of pages of `sources` (each carrying its pages alone) put into
// `target` at `indexes` (one per pick, each counting the picks put in
// before it), copied as a built document copies them; links whose page
// stays behind, or whose named destination `target` lacks, lose their
// target. Takes every document's lock.
PdfStatus insertCopiedPages(const std::shared_ptr<PdfDocumentState>& target,
                            const std::vector<std::shared_ptr<PdfDocumentState>>& sources,
                            const std::vector<PdfAssemblyPick>& order, const QList<int>& indexes);

// The copies insertCopiedPages makes, made in `target` but put on no page
// tree, for the caller to place: per pick, the number of its page object
// (`pages`) and the copies of its off-page annotations (`offPage`). Takes
// every document's lock.
PdfStatus copyPagesOffTree(const std::shared_ptr<PdfDocumentState>& target,
                           const std::vector<std::shared_ptr<PdfDocumentState>>& sources,
                           const std::vector<PdfAssemblyPick>& order, std::vector<int>& pages,
                           std::vector<std::vector<int>>& offPage);

// The steps of the building (PdfAssembly.cpp), and of picking the sources'
// pages (PdfAssembly_Sources.cpp).

// A source document and what is known of its pages.
struct PdfAssemblySource {
    std::shared_ptr<PdfDocumentState> state;
    PdfCarry carry = PdfCarry::catalog;
    const PdfPageScan* scan = nullptr;          // its pages read beforehand, when given
    std::vector<PdfTreePage> pages;             // else every page, read here
    std::unordered_map<int, PdfTreePage> found; // the picked pages, found through `scan`
    QList<PdfLabelRange> labels;
    std::vector<int> picked;      // order positions of its picks
    std::unordered_set<int> kept; // its page indices picked (and carried)
};

// Page `index` of `source`, as read; null (no dictionary) when it was not.
PdfTreePage pageOf(const PdfAssemblySource& source, int index);

// One document being built from the sources' pages. The caller holds every
// document's lock.
struct PdfAssembly {
    fz_context* ctx = nullptr;
    PdfDocumentState& made;
    const std::vector<PdfAssemblyPick>& order;
    bool merges = false;             // some source carries its parts
    std::vector<int> dstNums;        // the new page objects, in order
    std::vector<std::vector<int>> offPageCopies; // per pick
    pdf_obj* roots = nullptr;        // the copied outlines, joined at the end
    pdf_obj* files = nullptr;        // the copied attached files of a merge: key, file specification, ...
    std::set<std::string> fieldNames; // top-level field names of the sources copied so far
};

// Where `source`'s file begins in the file `made` reads its copied streams
// from (appended to it on first use); -1 when the source lends none: it was
// opened from bytes or is encrypted. The caller holds both locks.
int64_t lendFile(fz_context* ctx, PdfDocumentState& made, const PdfDocumentState& source);

// Each source's pages read, and each pick checked: its document and page
// exist, the page can be read, and each page picked is carried by exactly
// one pick not picked `again`. `call` holds every document of the assembly.
PdfStatus pickPages(fz_context* ctx, std::vector<PdfAssemblySource>& sources, const std::vector<PdfAssemblyPick>& order,
                    const PdfDocumentCall& call);

// Pages first: every reference to a page, from any object, then finds its
// copy (the one of the pick that carries it), or null for a page that stays
// behind; so do the annotations only a page left behind holds. Plain
// C-style: runs under fz_try.
void bindPages(PdfAssembly& a, PdfObjectCopier& copier, const PdfAssemblySource& source,
               std::unordered_set<int>& keptAnnots);

// The picked pages of `source` copied through `copier` (PdfPageCopying.h),
// once bound: those that carry their page, drained, then those picked
// again. Pages carried alone leave their fields behind.
mu::Caught copyPickedPages(PdfAssembly& a, PdfObjectCopier& copier, const PdfAssemblySource& source);

} // namespace detail
} // namespace davu
