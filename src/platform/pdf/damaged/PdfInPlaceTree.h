#pragma once

// Internal to src/platform/pdf: a page tree rearranged where it stands
// (PdfDocument::arrangedInPlace): which leaves stay, which go, where moved
// and new pages go in, and the change made node by node (PdfPageTreeEdits.h).

#include <set>
#include <vector>

#include "platform/pdf/MuContext.h"
#include "platform/pdf/PdfError.h"

namespace davu::detail {

// One page of the new order.
struct PdfInPlaceItem {
    int kept = -1;         // the index of a page the document showed, or -1
    int num = 0;           // for a new page: its object, on no tree yet
    int extraRotation = 0; // degrees, a multiple of 90
};

// How the file's tree was read, beyond what MuPDF reads in it.
struct PdfTreeReading {
    std::set<int> unread; // objects MuPDF gave up, which the document stands in for
    // Nodes MuPDF's own repair reads otherwise, or not at all: a reader that
    // reads them so would read changed nodes among pages standing in for
    // the lost ones, each page after them in another page's place.
    std::set<int> readOtherwise;
    bool readLeniently = false; // nodes MuPDF gave up were read leniently (as other readers read them)
};

// Changes the page tree of `doc` to hold `order`. `shown` holds per page
// the document showed (a reading of the same file and tree) the object it
// found there, 0 for none. A page stays where the tree holds it wherever
// it can: of the pages kept, those whose order does not change stay, the
// rest are taken out and put in again beside the page before them in the
// new order (else before the one after), as are new pages. `expected` gets
// per position the object that must stand there, 0 where that cannot be
// told (a page the tree does not hold).
//
// Where some reader may read the tree otherwise than the document (nodes
// read leniently or read otherwise by MuPDF's own repair, a page nothing
// can read, a /Count that is not the pages under it) and the document's
// reading can be written whole (each page the leaf at its place, once, and
// every node as every reader reads it), every node is written with the
// change, counting the pages under it, so that every reader reads the
// pages in the document's order. Elsewhere only the nodes on the way
// change, each counting one page less or more for each page taken out or
// put in: every reader reads the rest of the tree as before (a page listed
// twice stays listed twice, a node holding debris stays as the file holds
// it). Each node written says /Type /Pages and names the parent the walk
// found (the root none), whatever its damaged bytes said. The pages stay
// as the file holds them.
//
// Fails before changing anything where that cannot be done soundly, naming
// in PdfError::pages the pages shown that stand in the way: PagesUnreadable
// for a page nothing can read that would have to go, move or turn where
// the file's damage keeps it; NotInPlace for a node to change that reads
// as a damaged one, a page the tree lists twice that would turn or move
// under another node, or pages shown in another order than the tree's. The
// caller holds the lock and keeps repairs off.
PdfStatus arrangeTreeInPlace(fz_context* ctx, pdf_document* doc, const std::vector<int>& shown,
                             const std::vector<PdfInPlaceItem>& order, const PdfTreeReading& reading,
                             std::vector<int>& expected);

} // namespace davu::detail
