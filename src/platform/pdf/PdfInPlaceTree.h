#pragma once

// Internal to src/platform/pdf: a page tree rearranged where it stands
// (PdfDocument::arrangedInPlace): which leaves stay, which go, where moved
// and new pages go in, and the change made node by node (PdfPageTreeEdits.h).

#include <set>
#include <vector>

#include "MuContext.h"
#include "PdfError.h"

namespace davu::detail {

// One page of the new order.
struct PdfInPlaceItem {
    int kept = -1;         // the index of a page the document showed, or -1
    int num = 0;           // for a new page: its object, on no tree yet
    int extraRotation = 0; // degrees, a multiple of 90
};

// Changes the page tree of `doc` to hold `order`. `shown` holds per page
// the document showed (a reading of the same file and tree) the object it
// found there, 0 for none. A page stays where the tree holds it wherever
// it can: of the pages kept, those whose order does not change stay, the
// rest are taken out and put in again beside the page before them in the
// new order (else before the one after), as are new pages. `expected` gets
// per position the object that must stand there, 0 where that cannot be
// told (a page the tree does not hold). Fails before changing anything
// where it cannot be done soundly: the tree does not read as the file holds
// it (a page at another place than its leaf, a page or node among `unread`,
// the objects MuPDF gave up, or a node whose /Count is not the pages under
// it), a page the tree does not hold would have to go, move or turn, or a
// node to change reads as a damaged one. The caller holds the lock and
// keeps repairs off.
PdfStatus arrangeTreeInPlace(fz_context* ctx, pdf_document* doc, const std::vector<int>& shown,
                             const std::vector<PdfInPlaceItem>& order, const std::set<int>& unread,
                             std::vector<int>& expected);

} // namespace davu::detail
